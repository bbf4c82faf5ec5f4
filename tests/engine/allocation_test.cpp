// The engine runs once a second for the program's whole life: it must not touch the heap.
// This file replaces the global allocation functions for the engine's test program, counting
// every call; the counts matter only around the engine calls below.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

#include "engine/quarn_date.h"
#include "engine/quarn_quarn.h"
#include "tests/support/test_clock.h"

namespace {
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Windows' C library has no aligned_alloc; its aligned blocks have a free of their own.
#ifdef _WIN32
void* AlignedMalloc(std::size_t align, std::size_t size) {
    return ::_aligned_malloc(size, align);
}
void AlignedFree(void* p) {
    ::_aligned_free(p);
}
#else
void* AlignedMalloc(std::size_t align, std::size_t size) {
    return std::aligned_alloc(align, size);
}
void AlignedFree(void* p) {
    std::free(p);
}
#endif

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = AlignedMalloc(a, rounded == 0 ? a : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    AlignedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    AlignedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    AlignedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    AlignedFree(p);
}

namespace quarn {
namespace {

using test::ScopedTestClock;
using test::TestClock;

long AllocationsDuring(auto&& work) {
    const long before = allocations.load();
    work();
    return allocations.load() - before;
}

TEST(Allocation, CounterSeesTheHeap) {
    // Without this the checks below could pass with the counter never called.
    EXPECT_EQ(AllocationsDuring([] { auto p = std::make_unique<int>(5); }), 1);
}

TEST(Allocation, ConvertDateUsesNoHeap) {
    ScopedTestClock clock(2024, 2, 28, 23, 59, 59);
    DiscordianDate d;
    const long count = AllocationsDuring([&] {
        for (int day = 0; day < 3; ++day) {  // 28 February, St. Tib's Day, 1 March
            for (const bool bug : {false, true}) {
                d = ConvertDate(ReadLocalClock(), bug);
            }
            TestClock::Advance(86400);
        }
        Moment moment = test::MakeMoment(2023, 1, 5, 12, 0, 0);  // a holyday
        d = ConvertDate(moment, false);
        moment.day = 0;  // no day of the year: invalid
        d = ConvertDate(moment, true);
    });
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(d.Valid);
}

TEST(Allocation, ErisianTimeUsesNoHeap) {
    ScopedTestClock clock(2024, 6, 1, 7, 18, 0);
    ErisianTime t;
    const long count = AllocationsDuring([&] {
        for (const std::int8_t zone :
             {std::int8_t{0}, std::int8_t{-24}, std::int8_t{24}, ZoneUnset}) {
            t = ComputeErisianTime(ReadLocalClock(), zone, 1);
            t = ComputeErisianTime(ReadLocalClock(), zone, 2);
        }
        t = ComputeErisianTime(test::MakeMoment(2024, 6, 1, 8, 47, 35), 1, 1);
    });
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(t.Valid);
    EXPECT_EQ(t.Hour, 6);
}

TEST(Allocation, FormatErisianTimeUsesNoHeap) {
    ScopedTestClock clock(2024, 6, 1, 5, 22, 59);
    std::size_t total = 0;
    const long count = AllocationsDuring([&] {
        const Moment now = ReadLocalClock();
        total += FormatErisianTime(now, 0, 1).size();          // 265:04:04 (1) (no thud)
        total += FormatErisianTime(now, 0, 255).size();        // Unsupported flavor (255)
        total += FormatErisianTime(now, ZoneUnset, 1).size();  // the refused zone
        total += PadTwoDigits("7").size();
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, 23U + 24U + 23U + 2U);
}

TEST(Allocation, LineBuildersUseNoHeap) {
    ScopedTestClock clock(2024, 5, 23, 12, 34, 56);
    const DiscordianDate date = ConvertDate(ReadLocalClock(), false);
    const ErisianTime time = ComputeErisianTime(ReadLocalClock(), 0, 1);
    std::size_t total = 0;
    const long count = AllocationsDuring([&] {
        total +=
            DiscordianDateLine(date).size();  // Pungenday, day 70 of Discord, YOLD: 3190 (saucebox)
        total += ErisianTimeLine(time, 1).size();              // 64:01:04 (1)
        total += DiscordianDateLine(DiscordianDate{}).size();  // ERROR while converting date!
        total += WindowDateLine(date).size();                  // the date line between spaces
        total += WindowTimeLine(ErisianTime{}, 1).size();      // QUARN ERROR. Please turn ...
        total += TrayHint(date).size();                        // Pungenday, Discord 70, 3190
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, 51U + 12U + 28U + 53U + 39U + 27U);
}

}  // namespace
}  // namespace quarn
