#pragma once

#include <QHash>

namespace brevilox {

// A dictionary from a list by a key function; when several elements share a key, the last wins.
template<typename List, typename KeyFunction>
auto keyedDictionary(const List &list, KeyFunction key)
{
    using Element = typename List::value_type;
    using Key = std::decay_t<decltype(key(std::declval<const Element &>()))>;
    QHash<Key, Element> dictionary;
    for (const Element &element : list) {
        dictionary.insert(key(element), element);
    }
    return dictionary;
}

} // namespace brevilox
