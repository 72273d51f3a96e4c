#include "ServiceThread.h"

#include "PrivateBus.h"

#include <QUuid>

ServiceThread::ServiceThread(PrivateBus& bus)
    : connection(bus.connect(QUuid::createUuid().toString(QUuid::WithoutBraces)))
    , fakes(new QObject)
{
    fakes->moveToThread(&thread);
    thread.start();
}

// The fakes give up their names in their own thread before it ends.
ServiceThread::~ServiceThread()
{
    run([this] { delete fakes; });
    thread.quit();
    thread.wait();
}
