#pragma once

#include "FakeService.h"

#include <QDBusConnection>
#include <QThread>

#include <memory>
#include <vector>

class PrivateBus;

// Serves fakes on a connection of their own from a thread of their own. A blocking call
// between two connections of one thread would wait for itself; from here the code under
// test may call the fakes synchronously from the main thread.
class ServiceThread {
public:
    explicit ServiceThread(PrivateBus& bus);
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Publishes a new fake; null when its name or path could not be taken.
    template <class Fake, class... Arguments> Fake* add(Arguments&&... arguments)
    {
        auto fake = std::make_unique<Fake>(std::forward<Arguments>(arguments)...);
        Fake* published = fake.get();
        return publish(std::move(fake)) ? published : nullptr;
    }

private:
    bool publish(std::unique_ptr<FakeService> fake);

    QThread thread;
    QDBusConnection connection;
    std::vector<std::unique_ptr<FakeService>> fakes;
};
