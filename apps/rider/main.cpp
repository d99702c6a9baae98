#include "Version.h"

#include <cstdio>

int main()
{
    std::printf("tavo-rider %s\n", tavo::kVersion);
    return 0;
}
