#pragma once
// The earlier edition's saved records, handed over through a file in the data folder.
//
// The import asks twice, as it asked the earlier edition's plug-in: the first Call() gives
// the record text ("" when there is none), every later one the plug-in's log of the read
// (what was read, from where, how many bytes), for the import's own log.

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

class LegacySaves {
public:
    virtual ~LegacySaves() = default;
    // The record text, valid UTF-8 ("" when there is none).
    virtual std::string ReadRecords() = 0;
    // What the last ReadRecords did.
    virtual std::string LogText() = 0;
    // True when the last ReadRecords could not read records that are there (as opposed to
    // finding none): its "" then means "unknown", not "no cars".
    virtual bool Failed() const { return false; }

    std::string Call() { return _calls++ == 0 ? ReadRecords() : LogText(); }

private:
    int _calls = 0;
};

// Reads <data folder>/legacy_saves.txt (or the file given). Bytes that are not UTF-8 are
// replaced by U+FFFD and logged; a file larger than kMaxBytes is not read. A symbolic link
// in place of the file is not followed.
class FileLegacySaves final : public LegacySaves {
public:
    static constexpr const char* kFileName = "legacy_saves.txt";
    static constexpr size_t kMaxBytes = 16u << 20;
    FileLegacySaves() = default;
    explicit FileLegacySaves(std::filesystem::path file) : _file(std::move(file)) {}
    std::string ReadRecords() override;
    std::string LogText() override { return _log; }
    bool Failed() const override { return _failed; }

private:
    std::filesystem::path _file;  // empty: the data folder's
    bool _failed = false;
    std::string _log = "legacy saves: nothing read yet";
};

class FakeLegacySaves final : public LegacySaves {
public:
    std::string ReadRecords() override {
        ++reads;
        return records;
    }
    std::string LogText() override { return log; }
    bool Failed() const override { return failed; }
    std::string records;
    bool failed = false;
    std::string log = "fake legacy saves";
    int reads = 0;
};

}  // namespace engine
