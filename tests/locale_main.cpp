#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

// Takes the locale from the environment, as QCoreApplication does at start. Where the test is
// registered to run under a German locale, a missing locale would make that run prove nothing,
// so it fails instead.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (std::getenv("TORVANEL_EXPECT_DECIMAL_COMMA") != nullptr &&
        std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::fprintf(stderr, "the German locale is not installed: run scripts/setup.sh\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
