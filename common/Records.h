#pragma once
// The record structures shared by the terminal and its login library. Every
// record is little-endian, fixed in size and copied with plain byte copies.
#include "GoodsMainInfo.h"
#include "ExchangeItem.h"
#include "TitleItem.h"
#include "TickRecord.h"
#include "PeriodRecord.h"
#include "GoodsPriceItem.h"
#include "VersionInfo.h"
#include "ClientInfo.h"
#include "LoginUserInfo.h"
