// The benchmark families, each registered by a function of its own file.
#pragma once

namespace bench {

void RegisterDecodeBenchmarks();  // BM_Decode/zandrel/*, BM_Decode/stb/*, BM_Memcpy/*
void RegisterComposeBenchmarks(); // BM_Compose/*, BM_Memset/*
void RegisterGdiBenchmarks();     // BM_GdiLoad/*, BM_GdiTile/*: Windows only

} // namespace bench
