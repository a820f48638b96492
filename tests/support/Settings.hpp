#pragma once

#include "animator/model/AnimatorSettings.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json.hpp>

namespace quelvo::test
{

/// One fixed step of the application loop, as the program runs it.
inline const sf::Time scStep = sf::microseconds(16666);

/// The settings document a run leaves when it started from nothing and only
/// the logos were skipped: every default of the animator, "skipLogos" true,
/// the names of what the defaults show (the first example sheet, its style
/// and pose 7), with `changes` merged in (members of objects merged, others
/// replaced).
inline nlohmann::json defaultSettings(const nlohmann::json& changes = nlohmann::json::object())
{
    AnimatorSettings values;
    values.skipLogos = true;
    values.selectedFileName = "character_adventurer.png";
    values.selectedStyleName = "Character";
    values.selectedPoseName = "walk_down";
    nlohmann::json settings;
    for (const AnimatorSettings::Key& key : AnimatorSettings::keys())
        settings[nlohmann::json::json_pointer(key.pointer)] = key.valueIn(values);
    settings.merge_patch(changes);
    return settings;
}

} // namespace quelvo::test
