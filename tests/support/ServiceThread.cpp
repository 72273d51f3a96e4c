#include "ServiceThread.h"

#include "PrivateBus.h"

#include <QUuid>

ServiceThread::ServiceThread(PrivateBus& bus)
    : connection(bus.connect(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
    thread.start();
}

ServiceThread::~ServiceThread()
{
    // Back to this thread, so that the fakes can be destroyed here.
    QThread* here = QThread::currentThread();
    for (const auto& fake : fakes) {
        QMetaObject::invokeMethod(
            fake.get(),
            [&] {
                fake->unpublish(connection);
                fake->moveToThread(here);
            },
            Qt::BlockingQueuedConnection);
    }
    thread.quit();
    thread.wait();
}

bool ServiceThread::publish(std::unique_ptr<FakeService> fake)
{
    // Registering gives the fake children, which must live in its own thread.
    fake->moveToThread(&thread);
    bool published = false;
    QMetaObject::invokeMethod(
        fake.get(), [&] { published = fake->publish(connection); }, Qt::BlockingQueuedConnection);
    if (!published)
        return false;
    fakes.push_back(std::move(fake));
    return true;
}
