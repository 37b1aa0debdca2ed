#pragma once

#include "voice/engine/VoiceCeiling_p.h"

namespace scrivet::test {

// Takes the program back to before its word-list read began: a test sees
// when the program asks for the list. The end starts the read if nothing did
// and waits for it, for the tests that follow.
class UnstartedWordListRead {
public:
    UnstartedWordListRead() { detail::forgetSharedScorerRead(); }
    ~UnstartedWordListRead() { VoiceCeiling::sharedScorerRead().waitForFinished(); }
    UnstartedWordListRead(const UnstartedWordListRead &) = delete;
    UnstartedWordListRead &operator=(const UnstartedWordListRead &) = delete;

    bool started() const { return detail::sharedScorerReadStarted(); }
};

} // namespace scrivet::test
