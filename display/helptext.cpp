// SPDX-License-Identifier: MIT
#include "display/helptext.h"

#ifndef TANKREL_CONTACT_EMAIL
#error "TANKREL_CONTACT_EMAIL must be defined by the build"
#endif

namespace tankrel {

// clang-format off
const std::array<const char*, 44> kHelpLines = {{
    "                                INSTRUCTIONS FOR TANKREL",
    "",
    "This utility calculates fuel usage costs. After just a month or two, it will forcast your annual fuel",
    "expense. It has three inputs: fuel volume, fuel cost and odometer reading. Each purchase of",
    "fuel should be recorded. Data can be entered using any set of units. If U.S. units are entered",
    "then the outputs are current miles per gallon, number of days since last fill, total fuel purchased",
    "to date and the total cost to date. It also provides average miles per gallon over the recording",
    "period, average cost per gallon, average cost per day and a projection of the total fuel cost per",
    "year.",
    "",
    "Three buttons are provided [Setup/Enter], [Undo] and [Reset]. The dual purpose [Setup/Enter]",
    "button should first be used for the single entry of the starting odometer reading. It then becomes",
    "a group [Enter] button for sets of fuel volume, purchase cost and subsequent odometer",
    "readings. Each data set is checked for consistency. The [Enter] button is locked when required",
    "to prevent unintended double entries. The [Undo] button removes the last data set. The [Reset]",
    "button clears ALL entered values. It is protected against accidental use. ",
    "",
    "PROGRAM INPUTS:",
    "  1-Fuel Volume:           Fuel..............(Gallons) ",
    "  2-Fuel Cost:                Purchase.....(   $   )",
    "  3-Odometer reading:   Odometer....( Miles )",
    "",
    "PROGRAM RESULTS: (Assuming U.S. units are entered)",
    "  1-Current..........................(  MPG  )",
    "  2-Average........................(  MPG  ) ",
    "  3-Last Fill..........................(  Days  )",
    "  4-Total Fuel......................(Gallons)",
    "  5-Total Cost......................(Dollars )",
    "  6-Total Distance...............(  Miles  )",
    "  7-Average.........................( $/Gal  )",
    "  8-Average.........................( $/Day )",
    "  9-Estimated.......................( $/Year)",
    "",
    "RECOMMENDATIONS and LIMITATIONS:",
    "Record the first odometer reading just after the fuel tank is filled. Use the [Setup] button to enter",
    "the reading.  This sets the starting distance and date for subsequent entries. It is recommended",
    "that the fuel tank be filled before each data group recording. A partially filled tank can cause the",
    "calculation of current MPG to be erratic, even with this, a fair estimate for average MPG and",
    "actual costs is still provided. After notifying the user, the calculator can compensate for skipped",
    "or missed data groups. Note, trip mileage should NOT be used for any entries.",
    "",
    "MORVANE GRAPHICS EMAIL:",
    "  " TANKREL_CONTACT_EMAIL,
    "",
}};
// clang-format on

}  // namespace tankrel
