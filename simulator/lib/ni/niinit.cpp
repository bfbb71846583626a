// Solver state: creating the matrix, allocating the solution vectors once the
// matrix is built, and destroying both.
#include <algorithm>

#include "ckt.h"
#include "simutil.h"

int NIinit(CKTcircuit *ckt)
{
    ckt->CKTniState = NI_UNINITIALIZED;
    return SMPnewMatrix(&ckt->CKTmatrix);
}

// The node list as the convergence test reads it (CKTconvNodes).
static void listConvNodes(CKTcircuit *ckt)
{
    FREE(ckt->CKTconvNodes);
    // Every node but ground has its own equation number below CKTmaxEqNum:
    // that bounds the list, which is walked once.
    std::size_t room = static_cast<std::size_t>(std::max(ckt->CKTmaxEqNum, 1));
    ckt->CKTconvNodes = TMALLOC<CKTcircuit::CKTconvNode>(room);
    std::size_t k = 0;
    CKTnode *node = ckt->CKTnodes ? ckt->CKTnodes->next : nullptr;
    for (; node && k < room; node = node->next, k++)
        ckt->CKTconvNodes[k] = {node->number, node->type == NODE_CURRENT ? 1 : 0};
    ckt->CKTconvCount = static_cast<int>(k);
    if (node) FREE(ckt->CKTconvNodes); // more nodes than numbers: the test walks the list
}

int NIreinit(CKTcircuit *ckt)
{
    // Every equation in use gets an entry, also one that no device stamped
    // (the output reads all of them), not only those the matrix has seen.
    int size = std::max(SMPmatSize(ckt->CKTmatrix), ckt->CKTmaxEqNum - 1);
    std::size_t n = static_cast<std::size_t>(size) + 1;
    double **vectors[] = {&ckt->CKTrhs,     &ckt->CKTrhsOld,    &ckt->CKTrhsSpare, &ckt->CKTirhs,
                          &ckt->CKTirhsOld, &ckt->CKTirhsSpare, &ckt->CKTrhsLoaded};
    for (double **v : vectors) {
        txfree(*v);
        *v = TMALLOC<double>(n);
        if (*v == nullptr) return ERR_NO_MEMORY;
    }
    ckt->CKTvecSize = size;
    ckt->CKTniState = NI_SHOULD_REORDER | NI_AC_SHOULD_REORDER | NI_PZ_SHOULD_REORDER;
    listConvNodes(ckt);
    return 0;
}

void NIdestroy(CKTcircuit *ckt)
{
    if (ckt->CKTmatrix) {
        SMPdestroy(ckt->CKTmatrix);
        ckt->CKTmatrix = nullptr;
    }
    // The nodes' forcing elements lived in that matrix.
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next)
        if (node->init) node->init->ptr = nullptr;
    FREE(ckt->CKTrhs);
    FREE(ckt->CKTrhsOld);
    FREE(ckt->CKTrhsSpare);
    FREE(ckt->CKTirhs);
    FREE(ckt->CKTirhsOld);
    FREE(ckt->CKTirhsSpare);
    FREE(ckt->CKTrhsLoaded);
    FREE(ckt->CKTconvNodes);
    ckt->CKTconvCount = 0;
    ckt->CKTvecSize = 0;
}

int NIgrow(CKTcircuit *ckt)
{
    int size = std::max(SMPmatSize(ckt->CKTmatrix), ckt->CKTmaxEqNum - 1);
    if (size <= ckt->CKTvecSize) return 0;
    std::size_t n = static_cast<std::size_t>(size) + 1;
    std::size_t old = static_cast<std::size_t>(ckt->CKTvecSize) + 1;
    double **vectors[] = {&ckt->CKTrhs,     &ckt->CKTrhsOld,    &ckt->CKTrhsSpare, &ckt->CKTirhs,
                          &ckt->CKTirhsOld, &ckt->CKTirhsSpare, &ckt->CKTrhsLoaded};
    for (double **v : vectors) {
        double *grown = TMALLOC<double>(n);
        if (grown == nullptr) return ERR_NO_MEMORY;
        if (*v) std::copy(*v, *v + old, grown);
        txfree(*v);
        *v = grown;
    }
    ckt->CKTvecSize = size;
    listConvNodes(ckt);
    return 0;
}
