// XML documents through the user interface: ev.getXMLDocument answers from the document cache
// that the user interface owns, and an XML parameter of a point-to-point network, given as
// xmldoc(...) in an ini file in another directory and in the NED file, is resolved end to end:
// configuration query, file name relative to the ini file, cache, path query with module names.
#include <gtest/gtest.h>

#include <string>

#include "environment/cinifile.h"
#include "environment/tzorvaapp.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/cmodule.h"
#include "kernel/cpar.h"
#include "kernel/cscheduler.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/cxmlelement.h"
#include "kernelfixtures.h"
#include "tempdir.h"
#include "testapp.h"
#include "testconfig.h"
#include "testutil.h"

namespace {

class CacheApp : public TestApp {
public:
    using TestApp::TestApp;
    cXMLDocCache* documents() const { return xmlCache; }
};

TEST(TZorvaAppXMLDocuments, EvAnswersFromTheUserInterfacesCache)
{
    TempDir dir("zrx_uixml");
    std::string file = dir.write("net.xml", "<net>\n  <host name=\"a\"/>\n</net>\n");
    EXPECT_EQ(ev.getXMLDocument(file.c_str()), nullptr); // no user interface, no documents

    CacheApp app;
    UserInterfaceGuard ui(&app);
    cXMLElement* root = ev.getXMLDocument(file.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getTagName(), "net");
    EXPECT_EQ(ev.getXMLDocument(file.c_str(), ""), root);
    EXPECT_EQ(ev.getXMLDocument(file.c_str(), "/net/host"), root->getFirstChild());
    EXPECT_EQ(ev.getXMLDocument(file.c_str(), "/net/router"), nullptr);
    EXPECT_NE(app.documents(), nullptr);

    // The file is read once: a changed file still gives the tree first read.
    dir.write("net.xml", "<other/>");
    EXPECT_EQ(ev.getXMLDocument(file.c_str()), root);
}

TEST(TZorvaAppXMLDocuments, SetupCreatesTheCache)
{
    cScheduler* testScheduler = simulation.scheduler(); // set-up installs its own
    simulation.setScheduler(nullptr);
    {
        CacheApp app(new TestConfig);
        UserInterfaceGuard ui(&app);
        EXPECT_EQ(app.documents(), nullptr);
        app.setup();
        ASSERT_TRUE(app.isInitialized()) << (app.messages.empty() ? "" : app.messages.back());
        EXPECT_NE(app.documents(), nullptr);
    }
    simulation.setScheduler(testScheduler);
}

// The example network with two XML parameters on its top module: "routes" from the ini file,
// "stations" from the NED file, both naming the same document.
const char* const ppxmlNed = R"(simple PPSource
    parameters:
        sleepTime: numeric,
        burstTime: numeric,
        sendIaTime: numeric,
        msgLength: numeric;
    gates:
        out: out;
endsimple

simple PointToPointIF
    parameters:
        frameCapacity: numeric;
    gates:
        in: in, lineIn;
        out: out, lineOut;
endsimple

simple PPSink
    gates:
        in: in;
endsimple

module PPXmlNet
    parameters:
        routes: xml,
        stations: xml;
    submodules:
        source: PPSource
            parameters:
                sleepTime = 1,
                burstTime = 0.5,
                sendIaTime = 0.125,
                msgLength = 1000;
        ppif: PointToPointIF
            parameters:
                frameCapacity = 1;
        sink: PPSink;
    connections nocheck:
        source.out --> ppif.in;
        ppif.lineOut --> datarate 2000 --> sink.in;
endmodule

network ppxml : PPXmlNet
    parameters:
        stations = xmldoc("%s", "/config/stations");
endnetwork
)";

const char* const ppxmlXml = R"(<?xml version="1.0"?>
<config>
  <network name="other"><link datarate="1"/></network>
  <!-- the link of this network -->
  <network name="ppxml">
    <link datarate="2000"/>
  </network>
  <stations><station id="sink"/></stations>
</config>
)";

TEST(XmldocParameter, PointToPointNetworkFromAnIniFileInAnotherDirectory)
{
    TempDir dir("zrx_ppxml");
    std::string xmlFile = dir.write("conf/ppxml.xml", ppxmlXml);
    std::string iniFile = dir.write("conf/run.ini", "[General]\n"
                                                    "network = ppxml\n"
                                                    "[Parameters]\n"
                                                    "ppxml.routes = xmldoc(\"ppxml.xml\", "
                                                    "\"/config/network[@name=$MODULE_NAME]/link\")\n");
    char ned[4096];
    snprintf(ned, sizeof(ned), ppxmlNed, xmlFile.c_str());
    std::string nedFile = dir.write("net/ppxml.ned", ned);

    cIniFile* ini = new cIniFile;
    ASSERT_EQ(errorOf([&] { ini->readFile(iniFile.c_str()); }), "(no error)");
    TestAppGuard ui(ini);
    NetworkGuard network;
    ASSERT_EQ(errorOf([&] { simulation.loadNedFile(nedFile.c_str()); }), "(no error)");
    ASSERT_NE(findNetwork("ppxml"), nullptr);
    EXPECT_EQ(ev.getParameter(1, "ppxml.routes"),
              "xmldoc(\"" + xmlFile + "\", \"/config/network[@name=$MODULE_NAME]/link\")");

    ASSERT_EQ(errorOf([&] { simulation.setupNetwork(findNetwork("ppxml"), 1); }), "(no error)");
    cModule* top = simulation.systemModule();
    ASSERT_NE(top, nullptr);
    cXMLElement* link = top->par("routes").xmlValue();
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->getAttribute("datarate"), "2000");
    EXPECT_EQ(top->par("routes").info(), "<link> from " + xmlFile + ":6 (M)");
    cXMLElement* stations = top->par("stations").xmlValue();
    ASSERT_NE(stations, nullptr);
    EXPECT_EQ(top->par("stations").info(), "<stations> from " + xmlFile + ":8 (M)");
    // One document for both: the ini file's name was made the same absolute name.
    EXPECT_EQ(link->getParentNode()->getParentNode(), stations->getParentNode());
    EXPECT_NE(top->submodule("ppif"), nullptr);
}

} // namespace
