// The main of every folder's test program: runs the test file named by the
// first argument, with that argument taken out, under the application name
// the class had as a program of its own (tst_<prefix>_<unit>).
#include "TestUnit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

std::map<std::string, scrivet::testing::TestUnitRun> &registeredUnits()
{
    static std::map<std::string, scrivet::testing::TestUnitRun> units;
    return units;
}

// "…/tst_editor_binding.cpp" -> "editor_binding".
std::string unitOfFile(const std::string &file)
{
    std::string name = file.substr(file.find_last_of("/\\") + 1);
    if (name.rfind("tst_", 0) == 0)
        name.erase(0, 4);
    return name.substr(0, name.rfind('.'));
}

std::string programName(const char *path)
{
    const std::string program(path);
    return program.substr(program.find_last_of("/\\") + 1);
}

// Every unit runs as it runs under CTest, however it is started: headless,
// as the test host (reduce motion on, a temporary store), with debug lines
// off and the fixtures found. A value already set is left as it is.
void setTestEnvironment()
{
    const std::pair<const char *, QByteArray> environment[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SCRIVET_TEST_HOST", "1"},
        {"QT_LOGGING_RULES", "*.debug=false"},
        {"SCRIVET_TEST_FIXTURES", SCRIVET_TEST_FIXTURES_DIR},
    };
    for (const auto &[name, value] : environment) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    }
}

} // namespace

bool scrivet::testing::registerTestUnit(const char *file, TestUnitRun run)
{
    registeredUnits().emplace(unitOfFile(file), run);
    return true;
}

int main(int argc, char **argv)
{
    const auto &units = registeredUnits();
    if (argc > 1) {
        setTestEnvironment();
        if (const auto unit = units.find(argv[1]); unit != units.end()) {
            QCoreApplication::setApplicationName(QString::fromStdString(programName(argv[0]) + '_' + unit->first));
            argv[1] = argv[0];
            return unit->second(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "Usage: %s <test> [QtTest options]\nTests:\n", argv[0]);
    for (const auto &unit : units)
        std::fprintf(stderr, "  %s\n", unit.first.c_str());
    return 2;
}
