-- Runs in ardour7-lua (see run-ardour-install-scan.sh):
--   ardour7-lua -X morlith-installed.lua <session folder> <installed Morlith module>
--
-- Ardour's list of plug-ins, as its plug-in selector shows them, must hold
-- exactly one VST3 named Morlith, made by Tavrin, loaded from the installed
-- module. Ardour fills the list when a session starts, so the script makes an
-- empty one on the dummy audio backend first.

local session_dir, module_path = arg[1], arg[2]
if not (session_dir and module_path) then
	error ("usage: ardour7-lua morlith-installed.lua <session folder> <installed Morlith module>", 0)
end

local function check (condition, message)
	if not condition then
		error (message, 0)
	end
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
check (backend and not backend:isnil (), "no dummy audio backend")
check (create_session (session_dir, "morlith", 48000), "cannot create a session in " .. session_dir)

local found = {}
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == ARDOUR.PluginType.VST3 and (p.name == "Morlith" or p.creator == "Tavrin") then
		found[#found + 1] = p
	end
end
check (#found == 1, "Ardour lists " .. #found .. " VST3 plug-ins named Morlith or made by Tavrin, not one")
local p = found[1]
print ("Ardour lists: " .. p.name .. " by " .. p.creator .. " (" .. p.category .. ") from " .. p.path)
check (p.name == "Morlith", "the plug-in is listed as " .. p.name .. ", not Morlith")
check (p.creator == "Tavrin", "Morlith's maker is listed as " .. p.creator .. ", not Tavrin")
check (p.path == module_path, "Ardour's Morlith is " .. p.path .. ", not the installed " .. module_path)

print ("Ardour lists Morlith by Tavrin from ~/.vst3")
