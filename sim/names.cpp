#include "sim/names.h"

#include <array>
#include <iterator>

namespace qv::sim {

namespace {

constexpr std::array kPortStems = {
    "Adipocere", "Aegeus",  "Augsburg", "Nambu",     "Tenelphi", "Greyhawk", "Ambartsumian",
    "Raven",     "Kennedy", "Faisal",   "Muse",      "Pingos",   "Vega",     "Nagant",
    "Cesium",    "Peleus",  "Vergil",   "Abae",      "Sirius",   "Altair",   "Procyon",
    "Deneb",     "Mizar",   "Alcor",    "Castor",    "Pollux",   "Rigel",    "Bellatrix",
    "Antares",   "Shaula",  "Arcturus", "Capella",   "Hadar",    "Acrux",    "Gacrux",
    "Mirfak",    "Wezen",   "Sargas",   "Kaus",      "Avior",    "Alnair",   "Menkar",
    "Tarazed",   "Zosma",   "Algenib",  "Markab",    "Scheat",   "Enif",     "Sadr",
    "Albireo",   "Thuban",  "Kochab",   "Pherkad",   "Eltanin",  "Rastaban", "Alphecca",
    "Zubenel",   "Unukal",  "Yed",      "Sabik",     "Cebalrai", "Nunki",    "Ascella",
    "Dabih",     "Nashira", "Skat",     "Fomalhaut", "Ankaa",    "Diphda",   "Acamar",
    "Zaurak",    "Cursa",   "Rana",     "Menkib",    "Atik",     "Hamal",    "Sheratan",
    "Mesarthim", "Botein",  "Alcyone",  "Maia",      "Electra",  "Taygeta",  "Merope"};

constexpr std::array kPortSuffixes = {"",         "",         "",       "",          " Primus",
                                      " Minor",   " Major",   " II",    " III",      " IV",
                                      " Outpost", " Station", " Prime", " Secundus", " VI"};

constexpr std::array kPlanetStems = {"Mando",  "Bluebell", "Eridu",  "Kestrel", "Ophir",  "Tamsin",
                                     "Verdan", "Halcyon",  "Moreau", "Ishtar",  "Corvid", "Pell",
                                     "Solace", "Umber",    "Quill",  "Brisk",   "Haven",  "Lyr"};

constexpr std::array kNebulae = {"The Rovine Nebulae",
                                 "Actacon",
                                 "Polyxena",
                                 "Lough Corrib",
                                 "Etheiv",
                                 "The Crab Nebula",
                                 "Cassiopeia",
                                 "Vulpecula",
                                 "Serpens Cauda",
                                 "Carina",
                                 "The Horsehead",
                                 "Lagoon",
                                 "Trifid",
                                 "The Veil",
                                 "Rosette",
                                 "Eagle",
                                 "Omega",
                                 "The Helix",
                                 "Tarantula",
                                 "Boomerang",
                                 "Cat's Eye",
                                 "Ring",
                                 "Dumbbell",
                                 "Owl",
                                 "Pelican",
                                 "North America",
                                 "Heart",
                                 "Soul",
                                 "Bubble",
                                 "Flame",
                                 "Cone",
                                 "Iris",
                                 "Pacman",
                                 "Wizard",
                                 "Elephant's Trunk",
                                 "Cocoon",
                                 "Crescent",
                                 "Medusa",
                                 "Thor's Helmet",
                                 "Witch Head",
                                 "Running Chicken",
                                 "Southern Pleiades",
                                 "Gum",
                                 "Vela",
                                 "Lynds",
                                 "Barnard's Loop",
                                 "Sharpless",
                                 "Hubble's Variable",
                                 "Red Square",
                                 "Stingray"};

template <typename A>
const char* Pick(Rng& rng, const A& list) {
  return list[rng.Range(0, static_cast<int>(std::size(list)) - 1)];
}

}  // namespace

std::string PortName(Rng& rng) {
  std::string name = rng.Chance(10) ? "New " : "";
  name += Pick(rng, kPortStems);
  name += Pick(rng, kPortSuffixes);
  return name;
}

std::string PlanetName(Rng& rng) {
  std::string name = Pick(rng, kPlanetStems);
  if (rng.Chance(60)) name += "-" + std::to_string(rng.Range(1, 9));
  return name;
}

const char* NebulaName(int idx) {
  return kNebulae[idx % kNebulae.size()];
}
int NebulaCount() {
  return static_cast<int>(kNebulae.size());
}

}  // namespace qv::sim
