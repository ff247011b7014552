// A bounded reader's outcome as a test sees it: the faults it reports are
// thrown and caught, so a test compares one string.
#pragma once

#include <functional>
#include <string>

#include "shell/bounded_reader.h"

namespace test_support {

// What the reader reported, thrown so that a test sees it.
struct reader_fault {
    std::string what;
};

struct throwing_faults final : file_faults {
    [[noreturn]] void broken() const override { throw reader_fault{"broken"}; }
    [[noreturn]] void too_many(const char* counted, int32_t n, int32_t limit) const override {
        throw reader_fault{std::string(counted) + " " + std::to_string(n) + "/" + std::to_string(limit)};
    }
};

// "" when the read went through, else the fault it reported.
inline std::string outcome(const std::string& bytes, const std::function<void(bounded_reader&)>& read) {
    const throwing_faults faults;
    bounded_reader r{bytes.data(), bytes.size(), faults};
    try {
        read(r);
    } catch (const reader_fault& f) {
        return f.what;
    }
    return "";
}

}  // namespace test_support
