// The program's objects by their native ids: a window, control or timer id to the object that
// stands for it.
//
// A program has a handful of each, so a vector searched in order does, and in the static
// Windows program it is far smaller than a hash map per kind: every table shares one untyped
// vector underneath, and only the casts are typed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnlow {

class IdTableEntries {
  protected:
    void set(std::uint32_t id, void* object) {
        for (auto& entry : entries_) {
            if (entry.first == id) {
                entry.second = object;
                return;
            }
        }
        entries_.emplace_back(id, object);
    }
    void erase(std::uint32_t id) {
        std::erase_if(entries_, [id](const auto& entry) { return entry.first == id; });
    }
    void* find(std::uint32_t id) const {
        for (const auto& entry : entries_) {
            if (entry.first == id) {
                return entry.second;
            }
        }
        return nullptr;
    }

  private:
    std::vector<std::pair<std::uint32_t, void*>> entries_;
};

// `Id` is one of the platform's id enumerations; the objects are not owned.
template <typename Id, typename Object>
class IdTable : private IdTableEntries {
  public:
    // Registers `object` under `id`, in place of any object registered under it before.
    void set(Id id, Object* object) { IdTableEntries::set(key(id), object); }
    void erase(Id id) { IdTableEntries::erase(key(id)); }
    // The object registered under `id`, or nullptr.
    Object* find(Id id) const { return static_cast<Object*>(IdTableEntries::find(key(id))); }

  private:
    static std::uint32_t key(Id id) { return static_cast<std::uint32_t>(id); }
    static_assert(std::is_same_v<std::underlying_type_t<Id>, std::uint32_t>);
};

}  // namespace tarnlow
