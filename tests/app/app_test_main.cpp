// Runs the screen test class named first on the command line, handing QtTest
// the rest: test_app request_preview [test functions] [-o file,format]...
#include <cstdio>
#include <cstring>
#include <vector>

struct AppTest {
    const char* name;
    int (*run)(int argc, char* argv[]);
};

#include "app_test_table.h"

int main(int argc, char* argv[]) {
    for (const AppTest& test : kAppTests) {
        if (argc < 2 || std::strcmp(argv[1], test.name) != 0)
            continue;
        std::vector<char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        rest.push_back(nullptr);
        return test.run(argc - 1, rest.data());
    }
    std::fprintf(stderr, "usage: %s TEST [QtTest options]\nTESTs:", argv[0]);
    for (const AppTest& test : kAppTests) std::fprintf(stderr, " %s", test.name);
    std::fprintf(stderr, "\n");
    return 2;
}
