// Resource ids: the one place that names every string of the editor's string
// tables that the code asks for by number, and its cursors and bitmaps.
#pragma once

/* ---------------------------------------------------------------------------
 * Messages and texts
 *
 * The ids of the strings blocks of the resource files (editor/resources) that
 * the code loads: a message box's caption and text ("CAPTION\ttext"), a file
 * dialog's title, a dialog's field error or a piece of a composed text. Each
 * name quotes its string exactly as the resource gives it, and a test holds
 * the two together.
 * ------------------------------------------------------------------------- */

// clang-format off
enum : int {
    msgNoDialogBox = 4001,              // "Cannot create dialog box "
    msgNoBitmap = 4004,                 // "Cannot load bitmap "
    msgRenumberDesignations = 5000,     // "WARNING\tAll circuit device designations will be\nchanged. Do you want to continue?"
    msgNoWaveWindow = 5001,             // "ERROR\tYou must open the wave window before saving waves.\rOpen the wave window and simulate the circuit to save valid wave forms"
    msgMacroUnchanged = 5002,           // "NOTE\tNo changes have been made. Do\ryou still want to save macro?"
    msgCopySameFile = 5003,             // "ERROR\t'COPY FROM' and 'COPY TO'\nfile names must be different."
    msgSettingsNotOpened = 5004,        // "ERROR\tUnable to open SCHEMTRX.DAT"
    msgSettingsNotUpdated = 5005,       // "ERROR\tUnable to update SCHEMTRX.DAT"
    msgLibraryDataChanged = 5006,       // "WARNING\tThe device library data will remain\nchanged until Schemtrax is loaded\nagain. Do you want to continue?"
    msgNoSequencer = 5007,              // "ERROR\tDATA SEQ not selected"
    msgNoPROM = 5008,                   // "ERROR\tPROM not selected"
    msgWorkAreaCleared = 5009,          // "WARNING\tThe work area will be cleared following\rthis operation. Do you want to continue?"
    msgNoToolBar = 5010,                // "ERROR\tUnable to create tool bar."
    msgNoCircuitClass = 5011,           // "ERROR\tCan not initialize circuit window"
    msgNoCircuitWindow = 5012,          // "ERROR\tCan not create circuit window"
    msgNoWaveClass = 5013,              // "ERROR\tCan not initialize wave window"
    msgBitmapNotCopied = 5014,          // "ERROR\tCan not Copy Bitmap"
    msgDibNotCopied = 5015,             // "ERROR\tUnable to copy DIB"
    msgExpandQuestion = 5016,           // "WARNING\tThe work area will be cleared\nbefore the macro is expanded.\nDo you want to continue?"
    msgExpandFailed = 5017,             // "ERROR\tUnable to expand selected macro."
    msgNoTextMemory = 5018,             // "ERROR\tNot Enough memory for more text"
    msgLibraryDataNotCopied = 5019,     // "OUT OF MEMORY\tUnable to copy device\ndata from library"
    msgDeviceDataNotCopied = 5020,      // "OUT OF MEMORY\tUnable to copy device data"
    msgLibraryDataNotSaved = 5021,      // "OUT OF MEMORY\tUnable to save device/ndata to library"
    msgNoWaveforms = 5022,              // "NOTE\tWaveforms must be enabled and at least one scope\rconnected before this function can be performed."
    msgNoMemory = 5023,                 // "OUT OF MEMORY\tNot enough memory for this operation"
    msgCircuitCopied = 5024,            // "NOTE\tThe current circuit has \rbeen copied to the Clipboard."
    msgWavesCopied = 5025,              // "NOTE\tThe current waveforms have\rbeen copied to the Clipboard."
    msgPackageNotCopied = 5026,         // "ERROR\tAn expanded macro's package can not be copied so it\rwill be excluded from the command just selected."
    msgPackageNotCopiedQuestion = 5027, // "WARNING\tThe expanded macro's package will not\rbe copied. Do you want to continue?"
    msgAllPinsPlaced = 5028,            // "NOTE\tAll available macro pins\rhave already been placed."
    msgNoTextWindow = 5029,             // "ERROR\tCould not create Text window"
    msgNoWaveWindowMade = 5030,         // "ERROR\tCould not create Wave window"
    msgDcNotRestored = 5031,            // "ERROR\tDC not restored"
    msgMacroInUse = 5032,               // "ERROR\tThe selected macro can not be added to the\rcircuit because it is currently expanded."
    msgTravelRange = 5033,              // "ERROR\tThe travel distance must be from 1 to 1000."
    msgNoGround = 5034,                 // "ERROR\tA GROUND node (PullDown device) must\rbe connected to the circuit before a\rvalid zirov netlist can be generated."
    msgOutputNotSaved = 5036,           // "ERROR\tUnable to save data in the\rspecified output file.\r%s:\r%s."
    msgNoSignalGen = 5037,              // "ERROR\tSIGNAL GEN not selected"
    msgNoScope = 5038,                  // "ERROR\tSCOPE/PROBE not selected"
    msgNameNeeded = 5039,               // "ERROR\tA unique name must be entered."
    msgPointTimes = 5041,               // "ERROR\tInvalid time value. Each successive\rtime value must be greater that the\rprevious time value. Less than eight\rpoints can be specified by entering\r0 for the last points time value."
    msgLabelUsed = 5043,                // "ERROR\tThat label has already been used."
    msgTakesNoModel = 5044,             // "ERROR\tA model or subcircuit can not\rbe selected for this device."
    msgMacroNameIsDevice = 5045,        // "The macro name specified is already being\nused for a non-user defined device name."
    msgMacroNameExists = 5046,          // "The macro name specified already exists.\rTherefore, before a new macro can use this\rname, the existing macro must be deleted."
    msgBadModelFile = 5047,             // "ERROR\t%s\ris not a valid model file. Do you\rwant to select another file name?"
    msgModelNotInFile = 5048,           // "ERROR\tSelected model not in file."
    msgDefaultModelFixed = 5049,        // "ERROR\tDefault model parameter values can not be changed.\rChange the model's name to save any value changes."
    msgBadModelName = 5050,             // "ERROR\tThe model name must consist of\r1 to 7 alpha-numeric characters"
    msgNoModelSelected = 5051,          // "ERROR\tA model has not been selected."
    msgDefaultModelKept = 5052,         // "ERROR\tThe default model can not be deleted."
    msgNoModelLibrary = 5053,           // "ERROR\tUnable to open zirov\rmodel/subcircuit library."
    msgModelNotFound = 5054,            // "ERROR\tThe selected model was not found in\rthe currently selected model file."
    msgTooManyModels = 5055,            // "ERROR\tThe Number of models allowed in\rthe netlist has been exceeded."
    msgSaveMetafile = 5067,             // "Save Metafile"
    msgSaveDib = 5068,                  // "Save Device-Independent-Bitmap File"
    msgSelectModelLibrary = 5069,       // "Select Model Library File"
    msgOpenCircuit = 5070,              // "Open Circuit File"
    msgSaveCircuit = 5071,              // "Save Circuit File"
    msgOpenDeviceLibrary = 5072,        // "Open Device Library File"
    msgOpenUserLibrary = 5073,          // "Open User Library File"
    msgOpenPrintFile = 5074,            // "Open Print File"
    msgSavePartsList = 5075,            // "Save Parts List File"
    msgSaveNetlist = 5076,              // "Save Netlist File"
    msgModelFileMissing = 5077,         // "ERROR\tCould not find the model file:\r%s\rWould you like to look for it?"
    msgModelNotInLibrary = 5078,        // "ERROR\tThe zirov model %s was not\rin the selected model library."
    msgNoPlotData = 5080,               // "ERROR\tNo plot data collected\rfor the selected node."
    msgAcPhase = 5082,                  // "ERROR\tThe AC phase must\rbe from 0 to 360."
    msgNoAnalysis = 5083,               // "WARNING\tNo analysis has been selected.\rSave netlist with the default\rop and transient analysis?"
    msgNoSuchSource = 5084,             // "ERROR\tThe SOURCE NAME specified does not match\rthe DESIGNATION NAME of any independent\rvoltage or current source (power supply\ror signal generator) in this circuit."
    msgNotLogScale = 5086,              // "ERROR\tData cannot be displayed on a log scale.\nWould you like to change to a linear scale?"
    msgSimulatorNotRun = 5087,          // "ERROR\tUnable to run the analog simulator\r%s:\r%s."
    msgSelectSubcircuitLibrary = 5088,  // "Select Sub-circuit Library File"
    msgSubcircuitFileMissing = 5089,    // "ERROR\tCould not find the sub-circuit file:\r%s\rWould you like to look for it?"
    msgBadSubcircuitFile = 5090,        // "ERROR\t%s\ris not a valid sub-circuit file. Do you\rwant to select another file name?"
    msgNoMultimeter = 5091,             // "ERROR\tMulti-Meter not selected"
    msgVisiblePins = 5092,              // "Visible pin number(s): "
    msgBusNameLetter = 5093,            // "Bus Name must begin with a letter"
    msgBusNameEquals = 5094,            // "Missing '=' after Bus name"
    msgBadPinNumber = 5095,             // "Invalid or missing pin number"
    msgFirstAlphabetic = 5096,          // "First character\nmust be alphabetic"
    msgMeterResistance = 5098,          // "ERROR\tMeter resistance must\rbe greater than 0 ohms."
    msgDevicesMissing = 5099,           // "\nThe selected device(s) are missing:"
    msgDevicesInvalid = 5100,           // "\nThe selected device(s) contain invalid:"
    msgMissingZirovData = 5101,         // "\n\t- Zirov Data"
    msgMissingVisibleName = 5102,       // "\n\t- Visible Name and Label"
    msgMissingLabel = 5103,             // "\n\t- Device Label"
    msgMissingBusData = 5104,           // "\n\t- BusData"
    msgMissingDesignation = 5105,       // "\n\t- Designation"
    msgMissingPackage = 5106,           // "\n\t- Package Type"
    msgMissingPinNumbers = 5107,        // "\n\t- Pin Number(s)"
    msgMissingModels = 5108,            // "\n\t- Device Model(s)"
    msgMissingSubcircuits = 5109,       // "\n\t- Subcircuit(s)"
    msgTooManyLibraryItems = 5110,      // "\nToo many models/subcircuits in circuit."
    msgLibraryFileNotOpened = 5111,     // "\nUnable to open model/subcircuit file."
    msgNoAcSource = 5112,               // "\nNo source specified for AC analysis."
    msgBadDcSource = 5113,              // "\nInvalid source specified for DC analysis."
    msgSimulationErrors = 5114,         // "ERROR\tOne or more errors occured\rduring simulation.  Do you\rwant to view the messages?"
    msgSimulationWarnings = 5115,       // "WARNING\tOne or more warnings occured\rduring simulation.  Do you\rwant to view the messages?"
    msgMessagesNotShown = 5116,         // "ERROR\tUnable to run NOTEPAD.EXE and display\rthe warning/error simulation text in:\r%s"
    msgNoSimulationData = 5117,         // "ERROR\tCan not find the simulation data file:\r%s"
    msgSimulationFailed = 5130,         // "ERROR\tThe simulation failed and left no\rmessages. The simulator said:\r%s"
    msgSaveIncompleteParts = 5118,      // "\n\nSave incomplete list of parts?"
    msgSaveIncompleteNetlist = 5119,    // "\n\nSave incomplete zirov netlist?"
    msgCircuitChanged = 5120,           // "ALERT\tThe circuit has changed since\rthe last time it was simulated.\r\rSave the circuit and run the\rsimulation to see valid data."
    msgFlagYesNo = 5121,                // "ERROR\tOnly YES or NO may be\rentered for flag items"
    msgNoSimulator = 5123,              // "WARNING\tThe analog simulator SIMANA was not found\rbeside the editor or along the PATH.\rAnalog simulation is not available."
    msgNodesNotUpdated = 5124,          // "OUT OF MEMORY\tUnable to update node numbers"
    msgRunDespiteWarnings = 5125,       // "WARNING\tOne or more warnings occured\rduring simulation.  Do you\rwant to run the simulation?"
    msgTooManyNodes = 5126,             // "CIRCUIT TOO LARGE\tThe circuit needs more than %d nodes.\rNode numbers were not assigned."
    msgRawFileCut = 5127,               // "WARNING\tThe simulation data file\r%s\rcould not be read whole. The points read\rcompletely are shown; the reader's\rmessages are in raw.txt."
    msgRawFileNoMemory = 5128,          // "ERROR\tNot enough memory to read the\rsimulation data file:\r%s\rNo results are shown."
    msgRawFileEmpty = 5129,             // "ERROR\tThe simulation gave no results: the data file\r%s\rholds no plot."
    msgRawFileJunk = 5131,              // "WARNING\tThe simulation data file\r%s\rends in bytes that begin no plot; they\rwere not read. The plots before them are\rshown; the reader's messages are in raw.txt."
    msgRawFileUnfinished = 5132,        // "ERROR\tThe simulation that writes the data file\r%s\ris not finished: it is still running, or it\rwas stopped before it could finish. No\rresults are shown; wait for the run to\rend, or run the simulation again."
    msgRunNamesTaken = 5142,            // "ERROR\tAnother run of the circuit took the\rnames of this run's files while it ran:\r%s\rholds that run's results. Nothing of\rthis run is shown, and nothing of the\rother run was removed."
    msgRunStopped = 5143,               // "ERROR\tThe simulation that wrote the data file\r%s\rdid not finish: it was stopped. Its\rresults are not shown; its files go.\rRun the simulation again."
    msgRunFileIsCircuit = 5144,         // "ERROR\tThe run's file\r%s\ris the circuit file\r%s\r(a link leads there, or the circuit is\rnamed so): a run would write over the\rcircuit. Nothing was run. Remove or\rrename that file, then run again."
    msgRunFolderLocked = 5160,          // "ERROR\tAnother program holds the lock of the folder\r%s\rwhere the circuit's simulation files are.\rNothing there was read or changed; try\ragain once it lets the folder go."
    msgRawFileCutNothing = 5133,        // "ERROR\tThe simulation data file\r%s\rcould not be read whole: it ends inside\rthe header of its only plot, so nothing\rcould be shown. The reader's messages\rare in raw.txt."
    msgPeriodPositive = 5135,           // "ERROR\tThe period must be\rgreater than 0."
    msgModelLibraryKept = 5136,         // "ERROR\tThe model library could not be\rrewritten; it was left as it was.\r%s:\r%s."
    msgLongLine = 5138,                 // "ERROR\t%s\rholds a line longer than 16384 characters,\rmore than the editor can show. Do you\rwant to select another file name?"
    msgSupplyValues = 5139,             // "\nThe supply net %s has +V symbols\nof different values: %s.\nGive each value a supply name of its own."
    msgPictureNotWritten = 5140,        // "ERROR\tThe picture file could not be written:\r%s"
    msgClipboardBusy = 5141,            // "ERROR\tThe Clipboard is not presently available.\rNothing was copied."
    msgCircuitReadOnly = 5241,          // "READ-ONLY FILE\t'%s'\ris read-only: Save does not replace it.\rSave the circuit under another name?"
    msgModelLibraryReadOnly = 5242,     // "READ-ONLY FILE\tThe model library\r%s\ris read-only: it is not replaced.\rSave the library under another name?"
    msgSaveModelLibrary = 5243,         // "Save Model Library File"
    msgSettingsReadOnly = 5244,         // "ERROR\tSCHEMTRX.DAT is read-only:\rthe colours were not saved."
    msgCircuitNotReplaced = 5245,       // "CANNOT SAVE\t'%s'\ris not replaced:\r%s.\rSave the circuit under another name?"
    msgModelLibraryNotReplaced = 5246,  // "CANNOT SAVE\tThe model library\r%s\ris not replaced:\r%s.\rSave the library under another name?"
    msgSettingsNotSaved = 5247,         // "ERROR\tSCHEMTRX.DAT could not be saved:\r%s.\rThe colours were not saved."
    msgPictureNotSaved = 5248,          // "ERROR\tThe picture file\r%s\rcould not be written:\r%s."
    msgFileChangedElsewhere = 5249,          // "CHANGED BY ANOTHER PROGRAM\t'%s'\rwas changed by another program since it was\ropened or last saved here.\r\rOverwrite it with this circuit?\r\rYes overwrites the other version.\rNo saves this circuit under another name.\rCancel keeps the other version and saves nothing."
    msgPrintedTo = 5260,                // "NOTE\tThe pages were printed to\r%s"
    msgMacroUntied = 5270,              // "PINS NOT TIED\tIn the macro '%s' names join no pin to its circuit:\ra pin is tied to its connector only by a wire\rdrawn from the pin to the connector.%s\r\rSave the macro as it is?"
    msgUntiedPins = 5271,               // "\rPins that no connector serves: %s."
    msgUntiedConnectors = 5272,         // "\rConnectors that no pin serves: %s."
    msgDcSourceName = 5181,             // "ERROR\tDC Analysis: the Primary Source Name must\rbe the name of a source, beginning with a letter."
    msgDcStop = 5182,                   // "ERROR\tDC Analysis: the Stop Value must be\rgreater than the Start Value."
    msgDcStep = 5183,                   // "ERROR\tDC Analysis: the Step Value must be greater\rthan 0 and at most Stop Value - Start Value,\rfor at most 5000 points."
    msgAcPoints = 5184,                 // "ERROR\tAC Analysis: the Test Points must be\rfrom 1 to 5000."
    msgAcStart = 5185,                  // "ERROR\tAC Analysis: the Start Frequency must\rbe greater than 0."
    msgAcStop = 5186,                   // "ERROR\tAC Analysis: the Stop Frequency must be\rgreater than the Start Frequency."
    msgTranStart = 5187,                // "ERROR\tTransient Analysis: the Start Time must\rbe 0 or more."
    msgTranStop = 5188,                 // "ERROR\tTransient Analysis: the Stop Time must be\rgreater than the Start Time."
    msgTranStep = 5189,                 // "ERROR\tTransient Analysis: the Step Time must be\rgreater than 0 and at most Stop Time - Start Time,\rfor at most 5000 points."
    msgTranMaxStep = 5190,              // "ERROR\tTransient Analysis: the Max. Step must be at\rleast the Step Time and at most\rStop Time - Start Time."
    msgDcValueEmpty = 5191,             // "ERROR\tDC Analysis: the %s row's %s is empty.\rA row with a Source Name is swept\rfrom its Start, Stop and Step Values."
    msgAcMagnitude = 5199,              // "ERROR\tThe AC magnitude must be\ra number other than 0."
    msgNumberDoesNotFit = 5200,         // "ERROR\tThe number does not fit: a value must\rlie between -3.4e38 and 3.4e38."
    msgNotANumber = 5201,               // "ERROR\tThis is no number. A value is a number, an\roptional scale letter (T, G, MEG, K, M, U, N, P, F, MIL)\rand only letters after it, as 4.7k or 1.0GHz."
    msgAcPhaseWhole = 5202,             // "ERROR\tThe AC phase is in whole degrees:\ra number without a point, as 90."
    msgAcPointsWhole = 5203,            // "ERROR\tAC Analysis: the Test Points are a whole\rnumber: a number without a point, as 100."
};
// clang-format on

/* ---------------------------------------------------------------------------
 * Strings of the analog tables
 *
 * The model parameter blocks run from a model's title (the N-channel or NPN
 * title; the P-channel one is the id before it) to its last parameter line;
 * the options block from the card's start to its last value line; the rest
 * are the option words, the source and meter card templates and the model
 * dialog's list headings.
 * ------------------------------------------------------------------------- */

// clang-format off
enum : int {
    strDiodeModel = 6000,               // "Diode Model"
    strDiodeLast = 6015,                // "TNOM:\tParameter measurement temperature\t27"
    strBjtModel = 6020,                 // "NPN Bipolar Junction Transistor Model"
    strBjtLast = 6061,                  // "TNOM:\tParameter measurement temperature\t27"
    strJfetModel = 6070,                // "N-Channel Junction FET Model"
    strJfetLast = 6084,                 // "TNOM:\tParameter measurement temperature\t27"
    strMosModel = 6090,                 // "N-Channel MOSFET Model"
    strMosLast = 6132,                  // "TNOM:\tParameter measurement temperature\t27"
    strMesfetModel = 6140,              // "N-Channel GaAs MESFET Model"
    strMesfetLast = 6153,               // "FC:\tForward-bias capacitance coefficient\t.5"
    strOptionsCard = 6160,              // ".OPTIONS "
    strOptionsLast = 6178,              // "VNTOL:\tAbsolute voltage error tolerance\t1e-6"
    strBadMos3 = 6179,                  // "BADMOS3"
    strKeepOpInfo = 6180,               // "KEEPOPINFO"
    strMethodGear = 6181,               // "METHOD=GEAR"
    strTryToCompact = 6182,             // "TRYTOCOMPACT"
    strSinTemplate = 6200,              // "%%D %%1 %%2 DC 0 SIN(%s %s %s %s %s)"
    strSffmTemplate = 6201,             // "%%D %%1 %%2 DC 0 SFFM(%s %s %s %s %s)"
    strPulseTemplate = 6202,            // "%%D %%1 %%2 DC 0 PULSE(%s %s %s %s %s %s %s)"
    strExpTemplate = 6203,              // "%%D %%1 %%2 DC 0 EXP(%s %s %s %s %s %s)"
    strPwlTemplate = 6204,              // "%D %1 %2 DC 0 PWL( "
    strSelections = 6218,               // " Selections"
    strParameters = 6219,               // " Parameters"
    strVSwitchModel = 6230,             // "Voltage Controlled Switch Model"
    strVSwitchLast = 6234,              // "ROFF:\tOff resistance\t1e12"
    strISwitchModel = 6240,             // "Current Controlled Switch Model"
    strISwitchLast = 6244,              // "ROFF:\tOff resistance\t1e12"
    strLtraModel = 6250,                // "Lossy Transmission Line Model"
    strLtraLast = 6262,                 // "flag\tTRUNCDONTCUT Timestep not limited\tNO"
    strUrcModel = 6280,                 // "Uniform Distributed RC Line (Lossy) Model"
    strUrcLast = 6286,                  // "RSPERL:\tDiode resistance per length\t0.0"
    strVoltmeterCard = 6300,            // "%D %1 %4 %V"
    strAmmeterCard = 6301,              // "R1%D %1 %2 %V\r\n%D %2 %3 DC 0\r\nR2%D %3 %4 1E-6"
    strSubcircuit = 6400,               // "Subcircuit"
};
// clang-format on

/* ---------------------------------------------------------------------------
 * Cursors and bitmaps
 *
 * The numbered cursors and bitmaps of editor/resources/schemtrx.res; a bitmap's
 * name quotes the file the resource reads. Each has its resource, and a test
 * holds the two together.
 * ------------------------------------------------------------------------- */

enum : int {
    curDelete = 3,    // the Delete tool
    curProbe = 4,     // the Probe tool
    curProbeLo = 5,   // the Probe tool over a low node
    curProbeHi = 6,   // the Probe tool over a high node
    curZoom = 7,      // the Zoom tool when it can zoom no further
    curZoomIn = 8,    // the Zoom tool
    curZoomOut = 9,   // the Zoom tool zooming out
    curPinTool = 10,  // the macro pin tools
    curNameTool = 11, // the Name Item tool
    curBlank = 12,    // no cursor while dragging

    bmpToolBar = 1,      // "toolbar.bmp"
    bmpToolBarMono = 2,  // "toolbar2.bmp"
    bmpToolBox = 13,     // "toolbox.bmp"
    bmpToolBoxMono = 14, // "toolbox2.bmp"
};
