// The main of every folder's test program: runs the test file named by the
// first argument, with that argument taken out, under the application name
// the class had as a program of its own (tst_<prefix>_<unit>).
#include "TestUnit.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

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
