// condor_text.h - a Condor 3 UDP datagram of the tests' own making.
#pragma once

#include <string>

namespace livetest {

// Condor 3's UDP datagram as it sends it: a pair a line.
inline const std::string kCondorDatagram =
    "time=13.5\r\nairspeed=30.5\r\naltitude=1505.3\r\nvario=1.25\r\nevario=2.5\r\nnettovario=3.1\r\n"
    "integrator=1.9\r\ncompass=271\r\nslipball=-0.05\r\nturnrate=0.2\r\nyawstringangle=0.01\r\n"
    "radiofrequency=123.5\r\nyaw=4.7\r\npitch=0.02\r\nbank=0.5\r\nquaternionx=0\r\nquaterniony=0\r\n"
    "quaternionz=0.7\r\nquaternionw=0.7\r\nax=0.1\r\nay=0.2\r\naz=-9.8\r\nvx=20\r\nvy=21\r\nvz=-1.2\r\n"
    "rollrate=0\r\npitchrate=0\r\nyawrate=0.2\r\ngforce=1.1\r\nheight=800\r\nwheelheight=799\r\n"
    "turbulencestrength=0.3\r\nsurfaceroughness=1\r\nMC=1.5\r\nwater=0\r\n";

} // namespace livetest
