#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <type_traits>

class PrivateBus;

// Serves fakes on a connection of their own from a thread of their own. A blocking call
// between two connections of one thread would wait for itself; from here the code under
// test may call the fakes synchronously from the main thread. The fakes stay single-threaded:
// the test reaches them only through `run`.
class ServiceThread {
public:
    explicit ServiceThread(PrivateBus& bus);
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // A fake made in the thread as Fake(connection, arguments…, parent); null when it could
    // not take its name or path.
    template <class Fake, class... Arguments>
    Fake* add(const Arguments&... arguments)
    {
        return run([&]() -> Fake* {
            auto* fake = new Fake(connection, arguments..., fakes);
            if (fake->isRegistered())
                return fake;
            delete fake;
            return nullptr;
        });
    }

    // Runs `function` in the thread and returns its result.
    template <class Function>
    auto run(Function function)
    {
        using Result = std::invoke_result_t<Function>;
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(fakes, function, Qt::BlockingQueuedConnection);
        } else {
            Result result {};
            QMetaObject::invokeMethod(
                fakes, [&] { result = function(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

private:
    QThread thread;
    QDBusConnection connection;
    QObject* fakes; // parent of every fake; lives in the thread
};
