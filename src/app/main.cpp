#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Brevilox is built, but its application shell does not exist yet: nothing to start.\n");
    return 0;
}
