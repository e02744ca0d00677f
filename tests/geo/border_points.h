// Points near borders, each inside a town whose country is known from the
// map (a few hundred metres to two kilometres from the border), and points
// at sea. Shared by the lookup's tests, the command line's and the bench,
// which also counts how often the nearest place alone gets them right.
#pragma once

namespace gpscard::testing {

struct BorderPoint {
    const char* what;
    double north, east;
    const char* country;  // ISO 3166-1 alpha-2; nullptr: at sea, no country
};

inline constexpr BorderPoint kBorderPoints[] = {
    {"Kehl, town centre", 48.5742, 7.8130, "DE"},
    {"Strasbourg, Port du Rhin", 48.5734, 7.7880, "FR"},
    {"Strasbourg, cathedral", 48.5818, 7.7509, "FR"},
    {"Konstanz, minster", 47.6634, 9.1758, "DE"},
    {"Kreuzlingen, station", 47.6480, 9.1760, "CH"},
    {"Görlitz, Postplatz", 51.1524, 14.9848, "DE"},
    {"Zgorzelec, centre", 51.1500, 15.0080, "PL"},
    {"Frankfurt (Oder), main station", 52.3365, 14.5460, "DE"},
    {"Słubice, centre", 52.3500, 14.5620, "PL"},
    {"Gorizia, Piazza della Vittoria", 45.9410, 13.6220, "IT"},
    {"Nova Gorica, centre", 45.9560, 13.6480, "SI"},
    {"Valga, town hall", 57.7767, 26.0464, "EE"},
    {"Valka, Rīgas iela", 57.7740, 26.0150, "LV"},
    {"Narva, centre", 59.3770, 28.1900, "EE"},
    {"Ivangorod, centre", 59.3710, 28.2200, "RU"},
    {"Detroit, Renaissance Center", 42.3293, -83.0398, "US"},
    {"Windsor, downtown", 42.3150, -83.0370, "CA"},
    {"San Ysidro", 32.5560, -117.0450, "US"},
    {"San Diego, downtown", 32.7157, -117.1611, "US"},
    {"Tijuana, Avenida Revolución", 32.5320, -117.0370, "MX"},
    {"El Paso, downtown", 31.7590, -106.4870, "US"},
    {"Ciudad Juárez, cathedral", 31.7380, -106.4850, "MX"},
    {"Gibraltar, Main Street", 36.1400, -5.3530, "GI"},
    {"La Línea de la Concepción, centre", 36.1615, -5.3490, "ES"},
    {"Geneva, old town", 46.2010, 6.1480, "CH"},
    {"Annemasse, centre", 46.1930, 6.2350, "FR"},
    {"Basel, minster", 47.5565, 7.5925, "CH"},
    {"Basel, SBB station", 47.5475, 7.5895, "CH"},
    {"Weil am Rhein, centre", 47.5930, 7.6210, "DE"},
    {"Saint-Louis, centre", 47.5900, 7.5590, "FR"},
    {"Vatican, St Peter's Basilica", 41.9022, 12.4539, "VA"},
    {"Vatican, gardens", 41.9030, 12.4500, "VA"},
    {"Rome, Castel Sant'Angelo", 41.9031, 12.4663, "IT"},
    {"Rome, Piazza del Risorgimento", 41.9070, 12.4610, "IT"},
    {"San Marino, city", 43.9355, 12.4470, "SM"},
    {"Borgo Maggiore", 43.9420, 12.4480, "SM"},
    {"Rimini", 44.0600, 12.5680, "IT"},
    {"Monaco, Monte Carlo casino", 43.7395, 7.4282, "MC"},
    {"Monaco, prince's palace", 43.7314, 7.4198, "MC"},
    {"Cap-d'Ail", 43.7230, 7.4040, "FR"},
    {"Singapore, Woodlands", 1.4360, 103.7860, "SG"},
    {"Singapore, Marina Bay", 1.2830, 103.8600, "SG"},
    {"Johor Bahru, city centre", 1.4630, 103.7600, "MY"},
    {"Baarle-Hertog, Belgian enclave", 51.4386, 4.9305, "BE"},
    {"Baarle-Nassau, west of the village", 51.4450, 4.9150, "NL"},
    {"North Sea", 54.5, 4.0, nullptr},
    {"Atlantic", 40.0, -40.0, nullptr},
};

}  // namespace gpscard::testing
