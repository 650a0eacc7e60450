// Program entry. The vote workbench is not built yet: until it is, the
// program says so and ends.
#include <cstdio>

int main(int, char**)
{
    std::puts("Brevanta: the vote workbench is not built yet; the core runtime is.");
    return 0;
}
