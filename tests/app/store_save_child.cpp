// Helper of the kill-during-save test: opens the store given on the command
// line and saves one piece of 2,000 paragraphs whose every content names the
// generation given, then exits. It writes "saving" just before the save and
// "saved <ms>" after it, so the test knows when to kill it.

#include "app/ScrivetStore.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace scrivet;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString storeFile = args.at(1);
    const QString generation = args.at(2);
    const QString folder = QFileInfo(storeFile).absolutePath();
    const SystemClock clock;

    auto result = ScrivetStore::open(storeFile, folder + QStringLiteral("/backups"), FileManager(folder), clock);
    auto *opened = std::get_if<std::unique_ptr<store::Context>>(&result);
    if (!opened)
        return 3;
    store::Context &context = **opened;

    const auto content = [&](int index) { return QStringLiteral("g%1 p%2").arg(generation).arg(index); };
    const QList<Project *> projects = context.fetch<Project>();
    if (projects.isEmpty()) {
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Long piece"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, clock));
        for (int i = 0; i < 2000; ++i)
            context.insert(std::make_unique<Paragraph>(content(i), i, clock))->project.set(project);
    } else {
        for (Paragraph *paragraph : projects.first()->paragraphs())
            paragraph->content.set(content(static_cast<int>(paragraph->orderIndex())));
    }

    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    if (!context.save())
        return 4;
    std::printf("saved %lld\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    return 0;
}
