' What an integrator's VBScript sees: both classes created by ProgID, every identity member, a
' round trip through the general-purpose collection and the error numbers of bad calls. One
' "name|value" line each; comtests compares the lines with what the device answers.
Option Explicit
Dim ki, dm, c, i, x, app, nm, desc, n, o

Sub Show(name, value)
    WScript.Echo name & "|" & value
End Sub

Set ki = CreateObject("QMXVRS_V11070702.KernelInformation")
Show "ManufacturerName", ki.ManufacturerName
Show "DeviceName", ki.DeviceName
Show "DeviceDescription", ki.DeviceDescription
Show "ExternalHelpFile", ki.ExternalHelpFile
Show "ServerPath", ki.ServerPath
Show "ServerName", ki.ServerName
Show "GetLocalVersion", "[" & ki.GetLocalVersion & "]"
For i = -1 To 13
    Show "StdMenuEntry(" & i & ")", ki.StdMenuEntry(i)
Next
Show "ExtMenuEntry(0)", ki.ExtMenuEntry(0)
app = 17
nm = "keep"
desc = "this"
' VBScript hands a variable over as a by-reference Variant, which a typed by-reference
' parameter (Long*, BSTR*) refuses with a type mismatch: parentheses pass the value instead.
ki.GetExtMenuDescription 0, (app), (nm), (desc)
Show "GetExtMenuDescription", app & "," & nm & "," & desc
Show "ManufacturerIcon.Type", ki.ManufacturerIcon.Type
Show "DeviceIcon.Type", ki.DeviceIcon.Type

Set dm = CreateObject("QMXVRS_V11070702.DDDataModel")
Set c = dm.GetCompilerAttrs()
Show "TypeName", TypeName(c)
c.Add "one", "K1"
c.Add 2, "k2"
c.Add "zero", "k0", 1
c.Add "last", , , "K2"
Show "Count", c.Count
Show "c(k1)", c("k1")
Show "c.Item(K2)", c.Item("K2")
Show "c(1)", c(1)
x = ""
For Each i In c
    x = x & i & ";"
Next
Show "ForEach", x
c.Remove "K0"
c.Remove 1
Show "AfterRemove", c.Count & "," & c(1)

On Error Resume Next
Err.Clear
c.Add 3, "k2"
Show "Err(Add k2)", Err.Number & "," & Err.Source
Err.Clear
x = c(9)
Show "Err(c(9))", Err.Number
Err.Clear
x = c("none")
Show "Err(c(none))", Err.Number
Err.Clear
c.Remove "none"
Show "Err(Remove none)", Err.Number
Err.Clear
c.Add 4, 5
Show "Err(Add key 5)", Err.Number
Err.Clear
n = "no_such_item"
Set o = Nothing
x = dm.ComputeVarValidity(Nothing, Nothing, (n), (o))
Show "Err(ComputeVarValidity Obj Nothing)", Err.Number & "," & Err.Source
Err.Clear
dm.InitVariables Nothing, Nothing, Nothing
Show "Err(InitVariables without host classes)", Err.Number & "," & Err.Source
