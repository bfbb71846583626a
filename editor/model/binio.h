// Little-endian field access for the binary files: record images are built
// and taken apart field by field at the exact widths of the file formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline int16_t getI16(const uint8_t *p)
{
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}
inline int32_t getI32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                     (uint32_t)p[3] << 24);
}
inline float getF32(const uint8_t *p)
{
    uint32_t u = (uint32_t)getI32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double getF64(const uint8_t *p)
{
    uint64_t u = (uint64_t)(uint32_t)getI32(p) | (uint64_t)(uint32_t)getI32(p + 4) << 32;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
inline void putI16(uint8_t *p, int16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)((uint16_t)v >> 8);
}
inline void putI32(uint8_t *p, int32_t v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u;
    p[1] = (uint8_t)(u >> 8);
    p[2] = (uint8_t)(u >> 16);
    p[3] = (uint8_t)(u >> 24);
}
inline void putF32(uint8_t *p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putI32(p, (int32_t)u);
}

inline void putF64(uint8_t *p, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    putI32(p, (int32_t)(uint32_t)u);
    putI32(p + 4, (int32_t)(uint32_t)(u >> 32));
}

// The value a pointer field takes in a file: it only says whether a block
// follows (or a link exists), never an address.
constexpr int32_t kBlockFollows = 1;
inline int32_t pointerMark(const void *p)
{
    return p ? kBlockFollows : 0;
}

// Appends fields to a growing image.
struct ImageWriter {
    std::vector<uint8_t> bytes;
    void i16(int16_t v)
    {
        size_t n = grow(2);
        putI16(&bytes[n], v);
    }
    void i32(int32_t v)
    {
        size_t n = grow(4);
        putI32(&bytes[n], v);
    }
    void f32(float v)
    {
        size_t n = grow(4);
        putF32(&bytes[n], v);
    }
    void u8(uint8_t v) { bytes.push_back(v); }
    void ptr(const void *p) { i32(pointerMark(p)); }
    void raw(const void *src, size_t n)
    {
        size_t at = grow(n);
        if (n) std::memcpy(&bytes[at], src, n);
    }
    void zeros(size_t n) { grow(n); }
    size_t grow(size_t n)
    {
        size_t at = bytes.size();
        bytes.resize(at + n);
        return at;
    }
};

// Takes fields from an image in order; reads past its end give zeros.
struct ImageReader {
    const uint8_t *p;
    size_t size;
    size_t pos = 0;
    ImageReader(const uint8_t *data, size_t n) : p(data), size(n) {}
    bool has(size_t n) const { return pos + n <= size; }
    int16_t i16()
    {
        int16_t v = has(2) ? getI16(p + pos) : 0;
        pos += 2;
        return v;
    }
    int32_t i32()
    {
        int32_t v = has(4) ? getI32(p + pos) : 0;
        pos += 4;
        return v;
    }
    float f32()
    {
        float v = has(4) ? getF32(p + pos) : 0.0f;
        pos += 4;
        return v;
    }
    uint8_t u8()
    {
        uint8_t v = has(1) ? p[pos] : 0;
        pos += 1;
        return v;
    }
    void raw(void *dst, size_t n)
    {
        if (has(n))
            std::memcpy(dst, p + pos, n);
        else
            std::memset(dst, 0, n);
        pos += n;
    }
    void skip(size_t n) { pos += n; }
};
