// Pins the C library's time zone for one scope and puts the previous one
// back: local breakdowns and dates depend on it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class TIME_ZONE_PIN {
public:
    explicit TIME_ZONE_PIN(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        hadZone_ = previous != nullptr;
        if (hadZone_)
            previous_ = previous;
        Set(zone);
    }
    ~TIME_ZONE_PIN()
    {
        if (hadZone_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TIME_ZONE_PIN(const TIME_ZONE_PIN&) = delete;
    TIME_ZONE_PIN& operator=(const TIME_ZONE_PIN&) = delete;

    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool hadZone_ = false;
    std::string previous_;
};

// Zones given as POSIX rules, so that no zone database is needed.
constexpr const char* kZoneUtc = "UTC0";
constexpr const char* kZoneParis = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kZoneNewYork = "EST5EDT,M3.2.0,M11.1.0";
