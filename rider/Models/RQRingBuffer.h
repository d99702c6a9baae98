#pragma once

// A read-only list that keeps only its last `capacity` objects: adding to a full buffer drops the
// oldest. The request logs and the analytics log keep their recent lines in one. Index 0 is the
// oldest object; iteration runs from the oldest to the newest.
//
//   RQRingBuffer<std::string> lines(3);
//   lines.addObjectsFromArray({ "A", "B", "C", "D" });  // holds B, C, D
//   lines.objectAtIndex(0);                              // "B"
//   lines[3];                                            // throws RQException "NSRangeException"
//
// Not thread-safe: its owner guards it.

#include "rider/Models/RQException.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace rider {

// Out-of-line so the message formatting stays out of every user of the template.
[[noreturn]] void throwRingBufferIndexOutOfBounds(std::size_t index, std::size_t count);
[[noreturn]] void throwRingBufferMutatedWhileEnumerated();
[[noreturn]] void throwRingBufferZeroCapacity();

template <class T> class RQRingBuffer {
public:
    static constexpr std::uint32_t kDefaultCapacity = 10;

    // `capacity` is fixed for the life of the buffer and must be at least 1.
    explicit RQRingBuffer(std::uint32_t capacity = kDefaultCapacity)
        : m_capacity(capacity)
    {
        if (capacity == 0)
            throwRingBufferZeroCapacity();
        m_objects.resize(capacity);
    }
    static RQRingBuffer bufferWithCapacity(std::uint32_t capacity) { return RQRingBuffer(capacity); }

    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }

    // The object at logical index `index` (0 the oldest); an index not below the count throws
    // RQException "NSRangeException" ("Index 3 out of bounds 3").
    const T& objectAtIndex(std::size_t index) const
    {
        if (index >= m_count)
            throwRingBufferIndexOutOfBounds(index, m_count);
        return m_objects[slot(index)];
    }
    const T& operator[](std::size_t index) const { return objectAtIndex(index); }

    void addObject(T object)
    {
        // The slot after the newest; when full that is the oldest's slot, which is reused.
        m_objects[slot(m_count)] = std::move(object);
        if (m_count == m_capacity)
            m_startIndex = (m_startIndex + 1) % m_capacity;
        else
            ++m_count;
    }
    template <class Range> void addObjectsFromArray(const Range& objects)
    {
        for (const auto& object : objects)
            addObject(object);
    }
    void addObjectsFromArray(std::initializer_list<T> objects)
    {
        for (const auto& object : objects)
            addObject(object);
    }

    void removeAllObjects()
    {
        for (auto& object : m_objects)
            object = T();
        m_count = 0;
        m_startIndex = 0;
    }

    // The objects, oldest first, as a plain list (for everything else a read-only list offers).
    std::vector<T> allObjects() const
    {
        std::vector<T> objects;
        objects.reserve(m_count);
        for (std::uint32_t i = 0; i < m_count; ++i)
            objects.push_back(m_objects[slot(i)]);
        return objects;
    }

    // Oldest to newest. A change of the count while iterating is a programmer error and throws
    // RQException "NSGenericException" rather than reading a moved slot.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const
        {
            check();
            return m_buffer->m_objects[m_buffer->slot(m_index)];
        }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            check();
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto copy = *this;
            ++*this;
            return copy;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_buffer == other.m_buffer && m_index == other.m_index;
        }

    private:
        friend class RQRingBuffer;
        const_iterator(const RQRingBuffer* buffer, std::uint32_t index)
            : m_buffer(buffer)
            , m_index(index)
            , m_mutationMarker(buffer->m_count)
        {
        }
        void check() const
        {
            if (m_buffer->m_count != m_mutationMarker)
                throwRingBufferMutatedWhileEnumerated();
        }
        const RQRingBuffer* m_buffer { nullptr };
        std::uint32_t m_index { 0 };
        std::uint32_t m_mutationMarker { 0 }; // The count when the iteration began.
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

private:
    std::uint32_t slot(std::size_t index) const
    {
        return static_cast<std::uint32_t>((index + m_startIndex) % m_capacity);
    }

    std::uint32_t m_count { 0 };
    std::uint32_t m_capacity;
    std::uint32_t m_startIndex { 0 }; // The slot of the oldest object.
    std::vector<T> m_objects; // Exactly m_capacity slots.
};

} // namespace rider
