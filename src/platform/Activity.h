#pragma once

#include "platform/Platform.h"

// An activity of the application towards the system, held for as long as the object lives.
class Activity {
public:
    Activity(Platform& platform, QString reason)
        : m_platform(platform)
        , m_reason(std::move(reason))
    {
        m_platform.beginActivity(m_reason);
    }
    ~Activity() { m_platform.endActivity(m_reason); }
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

private:
    Platform& m_platform;
    QString m_reason;
};
