#pragma once

// Types that several tests pass through QTest data tables, declared once
// here, before every test file (TestUnit.h). Test files declare none of
// their own: Qt registers a type on its first use, and the files of a folder
// compile together, where a declaration after another file's use fails.

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(scrivet::VoiceAxis)
Q_DECLARE_METATYPE(std::optional<scrivet::Mode>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
