// Helpers of the network builder tests: NED text written to files in a private temporary
// folder and loaded through the loader, networks set up from them, and small simple modules
// that the test NED files declare.
#ifndef ZRX_TESTS_NETBUILDER_NBTESTHELPERS_H
#define ZRX_TESTS_NETBUILDER_NBTESTHELPERS_H

#include <string>

#include "kernel/csimplemodule.h"

// Writes the text to a new file (named after the hint) in a temporary folder; returns its path.
std::string writeNedFile(const std::string& text, const std::string& hint = "test");

// Loads NED text through a file, as cSimulation::loadNedFile does.
void loadNedText(const std::string& text);

// Loads the NED file and sets up the network of that name as run 1; an unknown network is an error.
void loadAndSetupNetwork(const std::string& path, const char* networkName);

// Loads the text and sets up the network of that name.
void setupNetworkFromText(const std::string& text, const char* networkName);

// A simple module that does nothing; its interface comes from the NED file.
class NbNode : public cSimpleModule {
public:
    NbNode() : cSimpleModule(0) {}

protected:
    void handleMessage(cMessage* msg) override;
};

// The same, declared with parameters.
class NbPar : public NbNode {};

#endif
