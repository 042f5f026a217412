#pragma once
// One of the host's result lists: driver records read back by position 1 to
// the count. A list exists once a read filled it or its Clear emptied it;
// adding to a list that does not exist, or past its limit, is refused.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velcom32 {

template <class R>
class HostList {
public:
    explicit HostList(std::size_t limit) : limit_(limit) {}

    // The record at a 1-based position; std::out_of_range outside the list.
    const R& At(std::int16_t position) const
    {
        if (position < 1 || static_cast<std::size_t>(position) > records_.size()) {
            throw std::out_of_range("List index out of bounds (" + std::to_string(position) + ")");
        }
        return records_[static_cast<std::size_t>(position - 1)];
    }
    void Clear()
    {
        records_.clear();
        exists_ = true;
    }
    void Add(const R& record)
    {
        if (!exists_ || records_.size() >= limit_) {
            throw std::out_of_range("List index out of bounds (" + std::to_string(records_.size() + 1) + ")");
        }
        records_.push_back(record);
    }
    // A read's result; `bytes` holds whole records in the driver's layout.
    void Fill(const std::string& bytes)
    {
        Clear();
        records_.resize(bytes.size() / sizeof(R));
        bytes.copy(reinterpret_cast<char*>(records_.data()), records_.size() * sizeof(R));
    }
    // The records in the driver's layout, for a put.
    std::string Bytes() const
    {
        return std::string(reinterpret_cast<const char*>(records_.data()), records_.size() * sizeof(R));
    }
    bool Empty() const { return records_.empty(); }
    std::int16_t Count() const { return static_cast<std::int16_t>(records_.size()); }

private:
    std::vector<R> records_;
    std::size_t limit_;
    bool exists_ = false;
};

} // namespace velcom32
