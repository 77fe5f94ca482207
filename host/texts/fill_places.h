// %1, %2, ... of a text replaced by values, in order; a place without a value stays.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelpie {

std::string FillPlaces(std::string_view pattern, std::initializer_list<std::string> values);

}  // namespace kelpie
