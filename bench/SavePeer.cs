// The peer of our save file code: .NET's BinaryFormatter (here on Mono) writing and reading the
// same 10,000-object record as bench_save. Prints "encode_us N" and "decode_us N" (medians of
// warm rounds) and the first calls' times.
using System;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public struct serializationInfo {
    public int childIndex;
    public int parentIndex;
}

[Serializable]
public class MyLevelData {
    public float[] arrayOfPositionsX, arrayOfPositionsY, arrayOfPositionsZ, arrayOfLocalScaleX;
    public int[] arrayOfBaseSortingOrder;
    public string[] arrayOfSortingLayerName;
    public bool[] arrayOfIsAllowToDrag, arrayOfActiveStatus;
    public int[] arrayOfGeneratorObjectUsed;
    public bool[] arrayOfSwitcherObjectsUsed;
    public int[] arrayOfStateChangerObjectsUsed;
    public serializationInfo[] arrayOfStructure;
    public float CameraX;
}

public static class SavePeer {
    static MyLevelData Record() {
        const int n = 10000, entries = 10000;
        var d = new MyLevelData {
            arrayOfPositionsX = new float[n], arrayOfPositionsY = new float[n], arrayOfPositionsZ = new float[n],
            arrayOfLocalScaleX = new float[n], arrayOfBaseSortingOrder = new int[n], arrayOfSortingLayerName = new string[n],
            arrayOfIsAllowToDrag = new bool[n], arrayOfActiveStatus = new bool[n], arrayOfGeneratorObjectUsed = new int[20],
            arrayOfSwitcherObjectsUsed = new bool[20], arrayOfStateChangerObjectsUsed = new int[20],
            arrayOfStructure = new serializationInfo[entries], CameraX = 12.5f
        };
        string[] layers = {"Default", "Character_Layer", "Drag_Layer"};
        for (int i = 0; i < n; ++i) {
            float f = i;
            d.arrayOfPositionsX[i] = f * 0.37f - 900.0f;
            d.arrayOfPositionsY[i] = f * -0.11f + 3.0f;
            d.arrayOfLocalScaleX[i] = i % 2 == 0 ? 1.0f : -1.0f;
            d.arrayOfBaseSortingOrder[i] = i % 50;
            d.arrayOfSortingLayerName[i] = layers[i % 3];
            d.arrayOfIsAllowToDrag[i] = i % 5 != 0;
            d.arrayOfActiveStatus[i] = i % 7 != 0;
        }
        for (int i = 0; i < entries; ++i) d.arrayOfStructure[i] = new serializationInfo { childIndex = i, parentIndex = i / 4 - 1 };
        return d;
    }

    static double Median(Func<object> f, int rounds) {
        var t = new double[rounds];
        for (int r = 0; r < rounds; ++r) {
            var w = Stopwatch.StartNew();
            GC.KeepAlive(f());
            t[r] = w.Elapsed.TotalMilliseconds * 1000.0;
        }
        Array.Sort(t);
        return t[rounds / 2];
    }

    static double Once(Func<object> f) {
        var w = Stopwatch.StartNew();
        GC.KeepAlive(f());
        return w.Elapsed.TotalMilliseconds * 1000.0;
    }

    // The records of the .NET-written test fixtures (tests/fixtures/saves), written by
    // `--fixtures DIR` from a build named Assembly-CSharp.exe, so the library name is the one
    // Unity gives game scripts.
    static void WriteFixtures(string dir) {
        var small = new MyLevelData {
            arrayOfPositionsX = new float[] {1.5f, -2.25f, 0.0f, 100.125f},
            arrayOfPositionsY = new float[] {-0.5f, 3.0f, -0.0f, float.MaxValue},
            arrayOfPositionsZ = new float[] {0f, 0f, 0f, 0f},
            arrayOfLocalScaleX = new float[] {1f, -1f, 0.75f, 1f},
            arrayOfBaseSortingOrder = new int[] {12, -3, 0, int.MaxValue},
            arrayOfSortingLayerName = new string[] {"Default", null, "Drag_Layer", "Default"},
            arrayOfIsAllowToDrag = new bool[] {true, false, true, true},
            arrayOfActiveStatus = new bool[] {true, true, false, true},
            arrayOfGeneratorObjectUsed = new int[] {2, 0},
            arrayOfSwitcherObjectsUsed = new bool[] {true},
            arrayOfStateChangerObjectsUsed = new int[] {3},
            arrayOfStructure = new serializationInfo[] {
                new serializationInfo {childIndex = 0, parentIndex = -1},
                new serializationInfo {childIndex = 1, parentIndex = 0},
                new serializationInfo {childIndex = 2, parentIndex = -1}},
            CameraX = 4.5f
        };
        var empty = new MyLevelData {
            arrayOfPositionsX = new float[0], arrayOfPositionsY = new float[0], arrayOfPositionsZ = new float[0],
            arrayOfLocalScaleX = new float[0], arrayOfBaseSortingOrder = new int[0], arrayOfSortingLayerName = new string[0],
            arrayOfIsAllowToDrag = new bool[0], arrayOfActiveStatus = new bool[0], arrayOfGeneratorObjectUsed = new int[0],
            arrayOfSwitcherObjectsUsed = new bool[0], arrayOfStateChangerObjectsUsed = new int[0],
            arrayOfStructure = new serializationInfo[0], CameraX = -1.0f
        };
        using (var f = File.Create(Path.Combine(dir, "dotnet_small.dat"))) new BinaryFormatter().Serialize(f, small);
        using (var f = File.Create(Path.Combine(dir, "dotnet_empty.dat"))) new BinaryFormatter().Serialize(f, empty);
    }

    // With a path, also writes its stream there, for the other side to decode the same bytes.
    public static void Main(string[] args) {
        if (args.Length == 2 && args[0] == "--fixtures") {
            WriteFixtures(args[1]);
            return;
        }
        var record = Record();
        var bf = new BinaryFormatter();
        byte[] bytes = null;
        // The first calls pay for the JIT and the formatter's type caches as well.
        double firstEnc = Once(() => { using (var m = new MemoryStream()) { bf.Serialize(m, record); bytes = m.ToArray(); return m.Length; } });
        double firstDec = Once(() => { using (var m = new MemoryStream(bytes)) return bf.Deserialize(m); });
        if (args.Length > 0) File.WriteAllBytes(args[0], bytes);
        for (int i = 0; i < 5; ++i) {  // warm the JIT and the formatter's caches
            using (var m = new MemoryStream()) bf.Serialize(m, record);
            using (var m = new MemoryStream(bytes)) bf.Deserialize(m);
        }
        double enc = Median(() => { using (var m = new MemoryStream()) { bf.Serialize(m, record); return m.Length; } }, 31);
        double dec = Median(() => { using (var m = new MemoryStream(bytes)) return bf.Deserialize(m); }, 31);
        var c = System.Globalization.CultureInfo.InvariantCulture;
        Console.WriteLine("bytes " + bytes.Length);
        Console.WriteLine("encode_us " + enc.ToString(c));
        Console.WriteLine("decode_us " + dec.ToString(c));
        Console.WriteLine("first_encode_us " + firstEnc.ToString(c));
        Console.WriteLine("first_decode_us " + firstDec.ToString(c));
    }
}
