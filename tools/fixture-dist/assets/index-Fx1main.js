import { client } from "./vendor-client-Fx5.js";
import { toast } from "./vendor-ui-Fx6.js";
import { render } from "./vendor-react-Fx7.js";
import { chart } from "./vendor-charts-Fx8.js";
render(document.getElementById("root"), [client(), toast("ready"), chart([1, 2, 3])]);
export const loadFs = () => import("./index-Fx3fs.js");
export const loadNetwork = () => import("./web-Fx4net.js");
