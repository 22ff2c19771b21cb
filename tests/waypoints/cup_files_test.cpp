// SeeYou CUP files as pilots have them, turned into the navigator's
// ROUTICA.dat: quoted names with commas, feet, a task section, a broken
// line; and the files that are no waypoint files at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cup_reader.h"
#include "routica_records.h"
#include "routica_writer.h"
#include "waypoint_file.h"

namespace {

using namespace panelhost;

// The ROUTICA.dat records as fields.
std::vector<std::vector<std::string>> records(const std::string &text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, ','))
            fields.push_back(field);
        out.push_back(fields);
    }
    return out;
}

const std::string kRhoen = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n"
                           "\"Wasserkuppe, Segelflug\",WASSER,DE,5029.970N,00957.200E,2957ft,4,250,1200m,,\"Home\"\r\n"
                           "\"Fulda\",FULDA,DE,5033.050N,00940.350E,261.0m,1,,,,\"Dom\"\r\n"
                           "\"Huenfeld \"\"Kirche\"\"\",HUEN,DE,5040.300N,00946.100E,281m,1,,,,\r\n"
                           "Rasdorf Feld,RASD,DE,5042.900N,00953.800E,330m,3,,,,\r\n"
                           "Broken,BRK,DE,5042.9N0953.800E,330m,1,,,,\r\n"
                           "\"Hünfeld Süd mit langem Namen\",HS,DE,5039.000S,00946.000W,281,1,,,,\r\n"
                           "\"Hünfeld Süd mit langem Namen auch\",HS2,DE,5038.000N,00946.000E,281m,1,,,,\r\n"
                           "-----Related Tasks-----\r\n"
                           "\"Rhoen 60\",\"Wasserkuppe, Segelflug\",\"Wasserkuppe, Segelflug\",\"Fulda\","
                           "\"Huenfeld \"\"Kirche\"\"\",\"Wasserkuppe, Segelflug\",\"Wasserkuppe, Segelflug\"\r\n"
                           "Options,NoStart=12:00:00,TaskTime=03:00:00\r\n"
                           "ObsZone=0,Style=2,R1=500m,A1=180\r\n"
                           "\"Out\",\"???\",FULDA,\"Nowhere\",\"???\"\r\n";

TEST(CupFiles, PilotsFileBecomesTheNavigatorsRecords)
{
    std::ostringstream warnings;
    const CupFile cup = parse_cup(kRhoen, "rhoen.cup", warnings);
    ASSERT_EQ(cup.points.size(), 6u) << warnings.str();
    EXPECT_EQ(cup.points[0].name, "Wasserkuppe, Segelflug");
    EXPECT_NEAR(cup.points[0].elevation_m, 901.3, 0.1); // 2957 ft
    EXPECT_NEAR(cup.points[0].latitude_deg, 50 + 29.970 / 60, 1e-9);
    EXPECT_EQ(cup.points[2].name, "Huenfeld \"Kirche\"");
    EXPECT_NEAR(cup.points[4].latitude_deg, -(50 + 39.0 / 60), 1e-9);
    EXPECT_NEAR(cup.points[4].longitude_deg, -(9 + 46.0 / 60), 1e-9);
    EXPECT_NE(warnings.str().find("rhoen.cup:6: latitude '5042.9N0953.800E'"), std::string::npos) << warnings.str();
    ASSERT_EQ(cup.tasks.size(), 2u);
    // Takeoff and landing are dropped: start, Fulda, Huenfeld, finish.
    EXPECT_EQ(cup.tasks[0].points.size(), 4u);

    const auto r = records(write_routica(cup, "", "rhoen.cup", warnings));
    // Six points, then the four lines of task A; "Out" names no waypoint.
    ASSERT_EQ(r.size(), 10u) << warnings.str();
    EXPECT_NE(warnings.str().find("rhoen.cup:13: task 'Out' left out: 'Nowhere'"), std::string::npos)
        << warnings.str();
    const std::vector<std::string> home = {"0001", "50:29.970N", "009:57.200E", "901M", "HAT", "Wasserkuppe",
                                           "Home 1200m"};
    EXPECT_EQ(r[0], home);
    EXPECT_EQ(r[2][5], "Huenfeld \"Ki"); // cut to 12
    EXPECT_EQ(r[3][4], "L");              // an outlanding: landable, no turn point
    EXPECT_EQ(r[3][6], "RASD");           // no description: the code
    EXPECT_EQ(r[4][1], "50:39.000S");
    EXPECT_EQ(r[4][2], "009:46.000W");
    EXPECT_EQ(r[4][5], "Huenfeld Sue"); // plain letters, 12 wide
    EXPECT_EQ(r[5][5], "Huenfeld S~2"); // and unique
    for (const auto &fields : r)
        ASSERT_LE(fields.size(), 7u);
    // Task A: codes and legs in km.
    const std::vector<std::vector<std::string>> task = {
        {"AA0", "0001", "0.0"}, {"AA1", "0002", "20.7"}, {"AA2", "0003", "15.0"}, {"AA3", "0001", "23.2"}};
    for (size_t k = 0; k < task.size(); ++k)
        EXPECT_EQ(r[6 + k], task[k]) << k;
    // No code of a point holds the task mark A.
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(r[k][0].find('A'), std::string::npos);
}

TEST(CupFiles, HomeNamedByTheUser)
{
    std::ostringstream warnings;
    const CupFile cup = parse_cup(kRhoen, "rhoen.cup", warnings);
    const auto r = records(write_routica(cup, "fulda", "rhoen.cup", warnings));
    EXPECT_EQ(r[0][4], "AT");
    EXPECT_EQ(r[1][4], "HT");
    EXPECT_THROW(write_routica(cup, "Paris", "rhoen.cup", warnings), HomeNotFound);
}

TEST(CupFiles, WhatTheNavigatorHasNoRoomFor)
{
    // 400 points and 12 tasks: 10 tasks of 3 lines leave room for 325 points.
    std::string text = "name,code,country,lat,lon,elev,style\n";
    for (int i = 0; i < 400; ++i)
        text += "P" + std::to_string(i) + ",C" + std::to_string(i) + ",DE,50" + std::to_string(10 + i % 50) +
                ".000N,00900.000E,100m,1\n";
    text += "-----Related Tasks-----\n";
    for (int t = 0; t < 12; ++t)
        text += "T" + std::to_string(t) + ",P0,P0,P" + std::to_string(390 + t % 10) + ",P" + std::to_string(1 + t) +
                ",P0\n"; // takeoff, then three points, the last also the landing
    std::ostringstream warnings;
    const auto r = records(write_routica(parse_cup(text, "big.cup", warnings), "", "big.cup", warnings));
    EXPECT_EQ(r.size(), 355u);
    int task_lines = 0, turn_points = 0;
    for (const auto &f : r) {
        task_lines += f[0].find('A') != std::string::npos;
        turn_points += f.size() > 4 && f[4].find('T') != std::string::npos;
    }
    EXPECT_EQ(task_lines, 30);
    EXPECT_EQ(turn_points, 256);
    EXPECT_NE(warnings.str().find("75 waypoints left out"), std::string::npos) << warnings.str();
    EXPECT_NE(warnings.str().find("tasks A to J"), std::string::npos) << warnings.str();
    // The tasks' points are kept though they come late in the file.
    EXPECT_NE(text.find("P399"), std::string::npos);
    bool has_399 = false;
    for (const auto &f : r)
        has_399 = has_399 || (f.size() > 5 && f[5] == "P399");
    EXPECT_TRUE(has_399);
}

TEST(CupFiles, WrongWaypointFilesAreNamed)
{
    struct Case {
        const char *name;
        std::string text;
        const char *message; // empty: accepted
    };
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"blank lines", "\n \r\n", "is empty"},
        {"binary", std::string("PK\x03\x04\0\0rest", 10), "binary"},
        {"IGC log", "AXXX001\nHFDTE010203\nB1200005106070N00623988EA0076000760\n", "IGC flight log"},
        {"IGC without header", "B1200005106070N00623988EA0076000760\n", "IGC flight log"},
        {"text without points", "hello, world\nsecond line\n", "no waypoint in it"},
        {"a header word alone", "lon\n", "no waypoint in it"},
        {"half a header", "name,code,lon\nX,Y,5029.970N,00957.200E\n", "no waypoint in it"},
        {"CUP header only", "name,code,country,lat,lon,elev,style\n", "no waypoint in it could be read"},
        {"CUP all lines broken", "name,code,country,lat,lon,elev,style\nX,X,DE,50N,9E,1m,1\n",
         "no waypoint in it could be read"},
        {"ROUTICA.dat", "001,50:29.950N,009:57.200E,901M,HLT,Wasserkuppe,Home field\n", ""},
        {"CUP without header", "\"A, B\",AB,DE,5029.970N,00957.200E,901m,4\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream warnings;
        if (*c.message == '\0') {
            EXPECT_FALSE(routica_text(c.text, "w.cup", "", warnings).empty());
            continue;
        }
        try {
            routica_text(c.text, "w.cup", "", warnings);
            ADD_FAILURE() << "accepted";
        } catch (const WaypointFileError &e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.starts_with("w.cup: ")) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

// Pilots' files leave many airfields at style 0 or 1 with a runway or a
// frequency given: those are landable all the same, and the comment keeps
// the frequency, then the description, then the runway where it fits.
TEST(CupFiles, RunwayOrFrequencyMakesAPointLandable)
{
    struct Case {
        const char *line; // style, rwdir, rwlen, freq, desc
        const char *attributes, *comment;
    } cases[] = {
        {"0,,800m,,Airport", "AT", "Airport 800m"},
        {"1,,,122.475,Airport", "AT", "122.475 Airp"},
        {"0,,,123.500,", "AT", "123.5 P"},
        {"1,27,2600ft,,", "AT", "P 2600ft"},
        {"1,,0m,,Church", "T", "Church"},
        {"0,,,,Tower", "T", "Tower"},
        {"3,,300m,,Field", "L", "Field 300m"},
        {"4,,,,Gliding", "AT", "Gliding"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
                                 "Home,H,DE,5000.000N,00900.000E,100m,5,,,,\n"
                                 "Point,P,DE,5001.000N,00901.000E,100m," +
                                 std::string(c.line) + "\n";
        std::ostringstream warnings;
        const auto r = records(write_routica(parse_cup(text, "f.cup", warnings), "", "f.cup", warnings));
        ASSERT_EQ(r.size(), 2u) << warnings.str();
        EXPECT_EQ(r[1][4], c.attributes);
        EXPECT_EQ(r[1].size() > 6 ? r[1][6] : "", c.comment);
        EXPECT_LE(r[1][6].size(), 12u);
    }
    // The newer header's columns (rwwidth before freq) are found by name.
    const std::string newer = "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc\n"
                              "Field,F,DE,5001.000N,00901.000E,100m,1,,,,130.125,\n";
    std::ostringstream warnings;
    const auto r = records(write_routica(parse_cup(newer, "f.cup", warnings), "", "f.cup", warnings));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][4], "HAT");
    EXPECT_EQ(r[0][6], "130.125 F");
}

// Messages that say what is wrong with a line or a file, and files whose
// lines end in a lone carriage return read like any other.
TEST(CupFiles, WhatIsWrongIsSaid)
{
    const std::string header = "name,code,country,lat,lon,elev,style\n";
    struct Case {
        std::string line, warning;
    } cases[] = {
        {"Pole,P,DE,9100.000N,00900.000E,100m,1", "f.cup:2: latitude '9100.000N' is out of range"},
        {"Far,F,DE,5000.000N,18100.000E,100m,1", "f.cup:2: longitude '18100.000E' is out of range"},
        {"Minutes,M,DE,5061.000N,00900.000E,100m,1", "f.cup:2: latitude '5061.000N' is out of range"},
        {"Shape,S,DE,50N00.000,00900.000E,100m,1", "f.cup:2: latitude '50N00.000' is not DDMM.mmmN/S"},
        {"Flat,F,DE,5000.000N,00900.000E,,1", "f.cup:2: 'Flat' has no elevation; read as 0 m"},
    };
    for (const Case &c : cases) {
        std::ostringstream warnings;
        parse_cup(header + c.line + "\n", "f.cup", warnings);
        EXPECT_NE(warnings.str().find(c.warning), std::string::npos) << warnings.str();
    }
    // A headerless file whose first point is out of range is still a CUP
    // file, and says so.
    std::ostringstream warnings;
    EXPECT_THROW(routica_text("Pole,P,DE,9100.000N,00900.000E,100m,1\n", "f.cup", "", warnings), WaypointFileError);
    EXPECT_NE(warnings.str().find("out of range"), std::string::npos) << warnings.str();

    // UTF-16, with and without its byte order mark.
    const std::string ascii = header + "A,A,DE,5000.000N,00900.000E,100m,1\n";
    std::string little = "\xFF\xFE", bare;
    for (char ch : ascii)
        little += std::string{ch, '\0'}, bare += std::string{ch, '\0'};
    for (const std::string &text : {little, bare}) {
        try {
            routica_text(text, "w.cup", "", warnings);
            ADD_FAILURE() << "UTF-16 accepted";
        } catch (const WaypointFileError &e) {
            EXPECT_NE(std::string(e.what()).find("w.cup: UTF-16 text"), std::string::npos) << e.what();
        }
    }

    // Lone carriage returns: CUP and ROUTICA.dat both read line by line.
    std::string cr = ascii + "B,B,DE,5001.000N,00900.000E,100m,1\n";
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    std::ostringstream cr_warnings;
    EXPECT_EQ(records(routica_text(cr, "cr.cup", "", cr_warnings)).size(), 2u) << cr_warnings.str();
    EXPECT_EQ(cr_warnings.str(), "");
    const std::string dat = "001,50:29.950N,009:57.200E,901M,HT,Home,\r002,50:33.050N,009:40.350E,261M,T,Fulda,\r";
    EXPECT_EQ(routica_text(dat, "cr.dat", "", cr_warnings),
              "001,50:29.950N,009:57.200E,901M,HT,Home,\n002,50:33.050N,009:40.350E,261M,T,Fulda,\n");
}

// --home with a ROUTICA.dat moves its home mark, or names the mistake as
// it does with a CUP file.
TEST(CupFiles, HomeInTheNavigatorsOwnFile)
{
    const std::string dat = "001,50:29.950N,009:57.200E,901M,HLT,Wasserkuppe,Home field\r\n"
                            "002,50:33.050N,009:40.350E,261M,T,Fulda,Cathedral\r\n"
                            "101,50:28.600N,009:26.400E,262M,AL,Fulda-Jossa,Airfield\r\n"
                            "AA0,001,0\r\n"
                            "AA1,002,20.7\r\n";
    std::ostringstream warnings;
    EXPECT_EQ(routica_text(dat, "w.dat", "fulda-JOSSA", warnings),
              "001,50:29.950N,009:57.200E,901M,LT,Wasserkuppe,Home field\r\n"
              "002,50:33.050N,009:40.350E,261M,T,Fulda,Cathedral\r\n"
              "101,50:28.600N,009:26.400E,262M,HAL,Fulda-Jossa,Airfield\r\n"
              "AA0,001,0\r\n"
              "AA1,002,20.7\r\n");
    // By code too; and the file unchanged without --home.
    EXPECT_NE(routica_text(dat, "w.dat", "002", warnings).find("261M,HT,Fulda"), std::string::npos);
    EXPECT_EQ(routica_text(dat, "w.dat", "", warnings), dat);
    try {
        routica_text(dat, "w.dat", "Nowhere", warnings);
        ADD_FAILURE() << "--home Nowhere accepted";
    } catch (const WaypointFileError &e) {
        EXPECT_EQ(std::string(e.what()), "w.dat: --home 'Nowhere' names no waypoint in it");
    }

    // Its points and tasks as the host reads them.
    const RouticaFile file = read_routica_records(dat);
    ASSERT_EQ(file.points.size(), 3u);
    EXPECT_NEAR(file.points[1].latitude_deg, 50 + 33.05 / 60, 1e-9);
    EXPECT_NEAR(file.points[2].longitude_deg, 9 + 26.4 / 60, 1e-9);
    ASSERT_EQ(file.tasks.count('A'), 1u);
    EXPECT_EQ(file.tasks.at('A'), (std::vector<std::string>{"001", "002"}));
    EXPECT_EQ(file.point_of_code("002")->name, "Fulda");
    EXPECT_NEAR(nearest_point_km(file, 50 + 33.05 / 60, 9.7), 1.94, 0.05);
    EXPECT_GT(nearest_point_km(file, -33.9, 151.2), 16000); // Sydney
}

TEST(CupFiles, LegDistancesOnTheFaiSphere)
{
    // One degree of latitude: 111.19 km; across the date line the short way.
    EXPECT_NEAR(distance_km(50, 9, 51, 9), 111.19, 0.01);
    EXPECT_NEAR(distance_km(0, 179.5, 0, -179.5), 111.19, 0.01);
}

} // namespace
