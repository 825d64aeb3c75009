// An ordered list that owns its records (insertion order), guarded by its own lock. Portable.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Every operation holds the list's lock for its whole duration. Pointers handed out stay valid until the
// record is removed or the list cleared.
template <class TItem>
class CItemList {
public:
    CItemList() = default;
    // Destroys the records that are still held (an owner that forgot to clear leaks nothing).
    virtual ~CItemList() = default;
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;

    // Appends item at the end and takes it over. False (item destroyed) when memory runs out or item is null.
    bool Append(std::unique_ptr<TItem> item)
    {
        if (!item)
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        try {
            m_items.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Number of records.
    size_t GetCount() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }
    // The record at index (0 is the first); null past the end. Stepping goes index by index.
    const TItem* GetAt(size_t index) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    // The last record; null when the list is empty.
    const TItem* GetLast() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.empty() ? nullptr : m_items.back().get();
    }
    // Removes and destroys the record; false when the list does not hold it.
    bool Remove(const TItem* item)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = m_items.size(); i-- > 0;) {
            if (m_items[i].get() == item) {
                m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    // Removes and destroys every record.
    virtual void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.clear();
    }
    // Calls visit(const TItem&) for each record from the first until it returns true; that record, or null.
    template <class TVisit>
    const TItem* FindFirst(TVisit visit) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& item : m_items) {
            if (visit(*item))
                return item.get();
        }
        return nullptr;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<TItem>> m_items;
};
