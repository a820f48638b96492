/*
 * Hands runApplication argv[0], or null when argc is 0, and exits with its result.
 */
#include "framework/Application.hpp"

int main(int argc, char** argv)
{
    return quelvo::runApplication(argc > 0 ? argv[0] : nullptr, "InitState");
}
