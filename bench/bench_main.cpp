#include "RunBenchmarks.h"

#include <QCoreApplication>

// One Qt application object for the benchmarks that need an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
