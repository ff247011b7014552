// A little-endian reader over the bytes of a file that never reads past them:
// a short file, a count beyond its table, a number that is not finite or a
// name without its terminator is a broken file, reported through the reading
// module's own error (which does not return).
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// Reads an open file into `out`, up to `limit` bytes, and closes it; returns
// the bytes read, for a bounded reader over them. Reading stops at the longest
// file the reader can take.
inline size_t read_and_close(std::FILE* f, void* out, size_t limit) {
    const size_t size = std::fread(out, 1, limit, f);
    std::fclose(f);
    return size;
}

// How the module that reads a file reports it broken; neither returns.
struct file_faults {
    [[noreturn]] virtual void broken() const = 0;
    // A count beyond its table: n `counted` ("waypoints"), at most limit.
    [[noreturn]] virtual void too_many(const char* counted, int32_t n, int32_t limit) const = 0;

  protected:
    ~file_faults() = default;
};

class bounded_reader {
  public:
    bounded_reader(const void* data, size_t size, const file_faults& faults)
        : data_(static_cast<const uint8_t*>(data)), size_(size), faults_(faults) {}

    size_t left() const { return size_ - at_; }
    [[noreturn]] void broken() const {
        faults_.broken();
        std::abort();  // a virtual call is not known not to return
    }

    void bytes(void* out, size_t n) {
        if (n > left()) broken();
        std::memcpy(out, data_ + at_, n);
        at_ += n;
    }
    void skip(size_t n) {
        if (n > left()) broken();
        at_ += n;
    }
    // A number or a whole packed record, as the file holds it.
    template <typename T>
    T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        bytes(&v, sizeof v);
        return v;
    }
    int32_t i32() { return get<int32_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }
    // An int of which only the low byte counts.
    uint8_t low_byte() { return static_cast<uint8_t>(i32() & 0xFF); }

    // A value that must be finite.
    template <typename T>
    T finite(T v) const {
        if (!std::isfinite(v)) broken();
        return v;
    }
    float finite_f32() { return finite(f32()); }
    double finite_f64() { return finite(f64()); }

    // A count already read (or a sum of counts) held to 0..limit. With
    // `each`, the bytes of that many entries of at least `each` bytes must be
    // there too.
    int32_t held(int32_t n, int32_t limit, const char* counted, size_t each = 0) const {
        if (n < 0 || n > limit) faults_.too_many(counted, n, limit);
        if (each != 0 && static_cast<size_t>(n) * each > left()) broken();
        return n;
    }
    int32_t count(int32_t limit, const char* counted, size_t each = 0) { return held(i32(), limit, counted, each); }

    // A list after its count: n (already read) held to 0..limit, then that
    // many records of out's type. A limit beyond out's size is the caller's
    // fault, not the file's.
    template <typename T, size_t N>
    int32_t list(int32_t n, int32_t limit, const char* counted, T (&out)[N]) {
        if (limit < 0 || static_cast<size_t>(limit) > N) std::abort();
        held(n, limit, counted, sizeof(T));
        for (int32_t k = 0; k < n; ++k) out[k] = get<T>();
        return n;
    }
    // A count, then that many records.
    template <typename T, size_t N>
    int32_t counted_list(int32_t limit, const char* counted, T (&out)[N]) {
        return list(i32(), limit, counted, out);
    }

    // A name field of a record already read: it must hold its terminator.
    void check_name(const char* field, size_t size) const {
        if (std::memchr(field, 0, size) == nullptr) broken();
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    const file_faults& faults_;
};
