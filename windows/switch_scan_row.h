#pragma once
// One-switch play ("play with one button"): the focus steps by itself through the screen's
// targets and any key or button selects. The option is stored under "switchScan" as 0 (off) or
// the step time in tenths of a second, one of 10, 15, 20, 30, 40. The parents' corner shows it
// as a row of badges: off, 1, 1.5, 2, 3 and 4 seconds.

#include "windows/choice_badge.h"

namespace switch_scan {
inline constexpr const char* key = "switchScan";
inline constexpr int kSteps[] = {10, 15, 20, 30, 40};
// The stored value as it counts: one of the steps, else 0; a value that is neither 0 nor a step
// is damage (put aside and logged once, as every damaged stored value).
int Read();
int Sanitise(int stored);
void Store(int tenths);
// The value last read or stored (the game reads it again at every scene load).
int Current();
// The next value in the cycle off, 1, 1.5, 2, 3, 4 seconds, off.
int Next(int tenths);
}  // namespace switch_scan

class SwitchScanBadge final : public ChoiceBadge<SwitchScanBadge> {
public:
    int tenths = 0;  // 0: off

    const char* TypeName() const override { return "SwitchScanBadge"; }
    void Fields(engine::FieldVisitor& v) override;

    bool Choose();
    bool Lit() const;
};
