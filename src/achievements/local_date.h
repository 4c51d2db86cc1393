#pragma once
// Today's date on the player's clock, as unlock dates are kept: "2024-03-09".

#include <string>

std::string unlock_date_today();
