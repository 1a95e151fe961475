#pragma once
// CFormulaProgram: a compiled formula, a DAG of calculation nodes shared by
// all of its statements (equal subexpressions are one node). Children come
// before their parents, so the nodes are evaluated in their order.
// Parameters stay symbolic: one program serves every parameter value.
#include "FormulaFunctions.h"
#include "FormulaTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct FormulaNode
{
    FormulaOp op = FOP_CONST;
    bool bScalar = false; // the same value on every bar (numbers, parameters and pointwise operations on them)
    uint8_t nArgs = 0;
    int32_t nArg[3] = {-1, -1, -1};
    double fConst = 0; // FOP_CONST
    int nParam = -1;   // FOP_PARAM
};

class CFormulaProgram
{
public:
    int m_nKind = 0;
    int m_nParams = 0; // parameters of the formula, bound at every call
    std::vector<FormulaNode> m_nodes;
    // Results in text order: kind 0 the lines, kinds 1 and 3 the one result,
    // kind 2 the signals.
    std::vector<int> m_outputs;
    std::vector<FormulaLine> m_lines;  // kind 0: name and line type of each line
    std::vector<uint8_t> m_signalBits; // kind 2: the bit of each signal
    // A hash of the nodes (set by the library after compiling): a continued
    // calculation's state belongs to this very program, whatever the
    // indicators NAME.LINE referred to.
    uint32_t m_nShape = 0;
};
