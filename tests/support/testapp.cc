/*
 * TestApp stands in for a real user interface: the queues filled by a test answer prompts, and
 * deletions are recorded on request. The guards swap ev.app and restore the previous pointer, so
 * they must be destroyed in reverse order of creation when nested.
 */
#include "testapp.h"

#include <cstdio>

#include "environment/arglist.h"
#include "environment/coutputvectormanager.h"
#include "kernel/cenvir.h"
#include "kernel/crng.h"

TestApp::TestApp(cConfiguration* config) : TZorvaApp(new ArgList(0, nullptr), config) {}

TestApp::~TestApp() {}

void TestApp::setRNGs(const std::vector<cRNG*>& generators)
{
    // The old generators go before their array. The new array copies only the pointers, so the
    // caller's vector may be discarded.
    for (int i = 0; i < numRngs; i++)
        delete rngs[i];
    delete[] rngs;
    numRngs = (int)generators.size();
    rngs = new cRNG*[numRngs];
    for (int i = 0; i < numRngs; i++)
        rngs[i] = generators[i];
}

void TestApp::setOutVectorManager(cOutputVectorManager* manager)
{
    delete outVectorManager;
    outVectorManager = manager;
}

bool TestApp::gets(const char*, char* buffer, int size)
{
    // True means cancel. Longer replies are truncated: with size 4, "hello" arrives as "hel".
    if (replies.empty())
        return true;
    snprintf(buffer, size, "%s", replies.front().c_str());
    replies.pop_front();
    return false;
}

int TestApp::askYesNo(const char*)
{
    if (yesNoAnswers.empty())
        return -1;
    int a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

void TestApp::objectDeleted(cObject* obj)
{
    if (recordDeletions)
        deleted.push_back(obj);
}

UserInterfaceGuard::UserInterfaceGuard(TZorvaApp* app) : previous(ev.app)
{
    ev.app = app;
}

UserInterfaceGuard::~UserInterfaceGuard()
{
    ev.app = previous;
}

TestAppGuard::TestAppGuard(cConfiguration* config)
    : owner(new TestApp(config)), installed(owner.get()), app(owner.get())
{
}
