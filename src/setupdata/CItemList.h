// An ordered list that owns its records (insertion order), guarded by its own lock. Portable.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Records live in blocks of kBlockItems, so a list of thousands costs a handful of allocations and a
// record never moves while it is held. Every operation holds the list's lock for its whole duration. A
// pointer handed out stays valid until that record is removed or the list cleared.
template <class TItem>
class CItemList {
public:
    CItemList() = default;
    // Destroys the records that are still held.
    virtual ~CItemList() { ClearLocked(); }
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;

    // The list's lock held for a series of operations by one owner (a table's build): the operations made
    // through it take the lock no more, and every other user of the list waits until it is gone.
    class CBuild {
    public:
        explicit CBuild(CItemList& list) : m_list(list), m_guard(list.m_lock) {}
        CBuild(const CBuild&) = delete;
        CBuild& operator=(const CBuild&) = delete;

        // As the list's own operations of the same names.
        bool Append(TItem&& item) { return m_list.AppendLocked(std::move(item)); }
        template <class TReplaces>
        bool AppendReplacingLast(TItem&& item, TReplaces replaces)
        {
            return m_list.AppendReplacingLastLocked(std::move(item), replaces);
        }
        const TItem* GetLast() const { return m_list.m_nCount > 0 ? m_list.ItemAt(m_list.m_nCount - 1) : nullptr; }

    private:
        CItemList& m_list;
        std::lock_guard<std::mutex> m_guard;
    };

    // Appends item at the end. False (list unchanged) when memory runs out.
    bool Append(TItem&& item)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return AppendLocked(std::move(item));
    }
    // Appends item, or, when replaces(last record) holds, destroys the last record and puts item in its
    // place: one step under the lock. False (list unchanged) when memory runs out.
    template <class TReplaces>
    bool AppendReplacingLast(TItem&& item, TReplaces replaces)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return AppendReplacingLastLocked(std::move(item), replaces);
    }
    // Number of records.
    size_t GetCount() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nCount;
    }
    // The record at index (0 is the first); null past the end. Stepping goes index by index.
    const TItem* GetAt(size_t index) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return index < m_nCount ? ItemAt(index) : nullptr;
    }
    // The last record; null when the list is empty.
    const TItem* GetLast() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nCount > 0 ? ItemAt(m_nCount - 1) : nullptr;
    }
    // Removes and destroys the record; later records move up by one. False when the list does not hold it.
    bool Remove(const TItem* item)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = m_nCount; i-- > 0;) {
            if (ItemAt(i) != item)
                continue;
            for (size_t j = i; j + 1 < m_nCount; ++j)
                *ItemAt(j) = std::move(*ItemAt(j + 1));
            ItemAt(m_nCount - 1)->~TItem();
            --m_nCount;
            return true;
        }
        return false;
    }
    // Removes and destroys every record.
    virtual void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ClearLocked();
    }
    // Calls match(const TItem&) for each record from the first until it returns true; that record, or null.
    template <class TMatch>
    const TItem* FindFirst(TMatch match) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = 0; i < m_nCount; ++i) {
            const TItem* item = ItemAt(i);
            if (match(*item))
                return item;
        }
        return nullptr;
    }

    // Calls visit(const TItem&) for each record from the first, holding the lock once for the whole walk;
    // visit must not call back into this list.
    template <class TVisit>
    void ForEach(TVisit visit) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = 0; i < m_nCount; ++i)
            visit(static_cast<const TItem&>(*ItemAt(i)));
    }

private:
    static constexpr size_t kBlockItems = 256;
    struct CStorage {
        alignas(TItem) unsigned char bytes[sizeof(TItem)];
    };

    void* SlotAt(size_t index) const { return m_blocks[index / kBlockItems][index % kBlockItems].bytes; }
    TItem* ItemAt(size_t index) const { return std::launder(reinterpret_cast<TItem*>(SlotAt(index))); }
    bool AppendLocked(TItem&& item)
    {
        const size_t block = m_nCount / kBlockItems;
        try {
            if (block == m_blocks.size())
                m_blocks.push_back(std::unique_ptr<CStorage[]>(new CStorage[kBlockItems]));   // left unfilled
        } catch (const std::bad_alloc&) {
            return false;
        }
        new (SlotAt(m_nCount)) TItem(std::move(item));
        ++m_nCount;
        return true;
    }
    template <class TReplaces>
    bool AppendReplacingLastLocked(TItem&& item, TReplaces replaces)
    {
        if (m_nCount > 0) {
            TItem* last = ItemAt(m_nCount - 1);
            if (replaces(static_cast<const TItem&>(*last))) {
                last->~TItem();
                new (SlotAt(m_nCount - 1)) TItem(std::move(item));
                return true;
            }
        }
        return AppendLocked(std::move(item));
    }
    void ClearLocked()
    {
        for (size_t i = m_nCount; i-- > 0;)
            ItemAt(i)->~TItem();
        m_nCount = 0;
        m_blocks.clear();
    }

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<CStorage[]>> m_blocks;
    size_t m_nCount = 0;
};
