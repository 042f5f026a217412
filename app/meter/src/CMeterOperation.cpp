/*
 * Default callbacks that do nothing and report success.
 */
#include "app/meter/CMeterOperation.h"

bool CMeterOperation::OnConnected(CMeterConnection*, IUnknown*) { return true; }

HRESULT CMeterOperation::DoOperation(VELMETERLib::IConnection*, std::int32_t) { return S_OK; }
