#pragma once
// Re-requests an ad that failed to load after a wait that grows with every consecutive
// failure. One named record per kind of request; one scheduler for the whole process, on a
// scene object of its own that survives scene loads, checking once a second while something
// is pending. Main thread only: the adapters hand their SDK callbacks over first.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace Kobbly::Ads {

class RepeatRequest : public engine::Component {
public:
    struct Record {
        std::string key;
        bool work = false;
        float sec = 0;
        float inc = 1;
        float defSec = 0;
        engine::UtcTime endTime{};
        std::function<void()> callback;

        void IncTime();
        void Reset();
    };

    static inline engine::Ref<RepeatRequest> _instance;
    std::vector<Record> _records;
    bool _work = false;
    engine::RoutineHandle _corout;

    const char* TypeName() const override { return "RepeatRequest"; }
    void OnDestroy() override;

    static RepeatRequest* Instance();
    void Add(const std::string& key, float sec, float inc);
    bool IsWork(const std::string& key) const;
    void Repeat(const std::string& key, bool noRestart, std::function<void()> callback);
    void Stop(const std::string& key);
    const Record* Find(const std::string& key) const;

private:
    Record* FindRecord(const std::string& key);
    engine::Routine Check();
};

}  // namespace Kobbly::Ads
