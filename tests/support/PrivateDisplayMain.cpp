// The main of the test executables whose tests open windows or start the program: the tests of
// one process run on a display of their own (support/PrivateDisplay.hpp). CTest runs each test in
// a process of its own, so no two running tests share a display. The server starts with the first
// test, not for the listing of the tests.

#include "support/PrivateDisplay.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

class PrivateDisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        try
        {
            quelvo::test::usePrivateDisplay();
        }
        catch (const std::exception& error)
        {
            FAIL() << "no display of this test's own: " << error.what();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);
    return RUN_ALL_TESTS();
}
