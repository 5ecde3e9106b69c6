/*
 * Works out, when a run starts, how far ahead each other partition can be promised silence, and
 * answers later queries from that table. The numbers come from walking the gates of the
 * placeholder modules and looking one step back at the link that feeds each proxy gate. startRun()
 * has to come before the first query: outside a run the partition count is 0, so each query
 * throws.
 */
#include "parallel/cnmplookahead.h"

#include "kernel/cchannel.h"
#include "kernel/cenvir.h"
#include "kernel/cexception.h"
#include "kernel/csimul.h"
#include "kernel/ctypes.h"
#include "kernel/onstartup.h"
#include "kernel/zrxutil.h"
#include "parallel/cparsimcomm.h"
#include "parallel/cplaceholdermod.h"
#include "parallel/cproxygate.h"

Register_Class(cLinkDelayLookahead);

void cLinkDelayLookahead::startRun()
{
    ev.printf("starting Link Delay Lookahead...\n");
    numPartitions = comm->getNumPartitions();
    table.assign(numPartitions, -1.0);

    ev.printf("  calculating minimum link delays...\n");
    for (int id = 0; id <= sim->lastModuleId(); id++) {
        cPlaceHolderModule* mod = dynamic_cast<cPlaceHolderModule*>(sim->module(id));
        if (!mod)
            continue;
        for (int i = 0; i < mod->gates(); i++) {
            cProxyGate* g = dynamic_cast<cProxyGate*>(mod->gate(i));
            // Passes over gates that are not proxies, have no incoming link or name no partition
            // in range, since no message can leave through them.
            if (!g || !g->fromGate() || g->getRemoteProcId() < 0 || g->getRemoteProcId() >= numPartitions)
                continue;
            cGate* prev = g->fromGate();
            cBasicChannel* ch = dynamic_cast<cBasicChannel*>(prev->channel());
            double delay = ch ? ch->delay() : 0;
            // A link without a channel, or with one that is not a cBasicChannel, counts as delay 0
            // and ends here too. The negated test also catches NaN.
            if (!(delay > 0))
                throw new cRuntimeError("cLinkDelayLookahead: zero delay on link from gate `%s', no lookahead for "
                                        "parallel simulation",
                                        prev->fullPath().c_str());
            double& entry = table[g->getRemoteProcId()];
            // Links of 0.3 and 0.1 into one partition leave 0.1, since the fastest link limits the
            // promise.
            if (entry == -1 || delay < entry)
                entry = delay;
        }
    }
    int myProcId = comm->getProcId();
    for (int j = 0; j < numPartitions; j++)
        if (j != myProcId)
            ev.printf("    lookahead to procId=%d is %s\n", j, simtimeToStr(table[j]));
    ev.printf("  setup done.\n");
}

void cLinkDelayLookahead::endRun()
{
    table.clear();
    numPartitions = 0;
}

double cLinkDelayLookahead::getLookahead(int procId)
{
    if (procId < 0 || procId >= numPartitions)
        throw new cRuntimeError("cLinkDelayLookahead: no lookahead for procId=%d (%d partitions)", procId,
                                numPartitions);
    // Still -1 when no link leads to that partition; real entries are positive.
    return table[procId];
}
