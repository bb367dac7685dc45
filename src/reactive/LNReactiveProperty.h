#pragma once
// An observable LargeNumber whose change test is LargeNumber's tolerant `==`: setting a value equal
// to the held one to three decimals stores nothing and notifies nobody. Holds zero when made
// without a value. Main thread only.

#include "numbers/LargeNumber.h"
#include "reactive/ObservableValue.h"

namespace idlerig {

struct LargeNumberTolerantEqual {
    bool operator()(const LargeNumber& a, const LargeNumber& b) const { return a == b; }
};

class LNReactiveProperty : public ObservableValue<LargeNumber, LargeNumberTolerantEqual> {
public:
    LNReactiveProperty() = default;
    explicit LNReactiveProperty(LargeNumber initial) : ObservableValue(initial) {}
    LNReactiveProperty& operator=(const LargeNumber& value) {
        Set(value);
        return *this;
    }
};

} // namespace idlerig
