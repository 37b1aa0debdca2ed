#pragma once

#include <QString>

namespace scrivet {

// The waiting screen's texts while another program holds the store and the
// launch tries it again.
struct StoreWaitViewModel {
    static QString title() { return QStringLiteral("Another program is using your writing"); }
    static QString explanation()
    {
        return QStringLiteral("Nothing has been changed. Scrivet is trying again and will open your writing as soon "
                              "as the other program lets go of it.");
    }
    static QString quitTitle() { return QStringLiteral("Quit"); }
};

} // namespace scrivet
