<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>Archive_T</name>
    <message>
        <source>新建档案</source>
        <translation>新建档案</translation>
    </message>
    <message>
        <source>档案名称</source>
        <translation>档案名称</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>创建时间</translation>
    </message>
</context>
<context>
    <name>CodeTables</name>
    <message>
        <source>硬度制</source>
        <translation>硬度制</translation>
    </message>
    <message>
        <source>强度制</source>
        <translation>强度制</translation>
    </message>
    <message>
        <source>钢和铸钢</source>
        <translation>钢和铸钢</translation>
    </message>
    <message>
        <source>合金工具钢</source>
        <translation>合金工具钢</translation>
    </message>
    <message>
        <source>不锈钢</source>
        <translation>不锈钢</translation>
    </message>
    <message>
        <source>锻钢</source>
        <translation>锻钢</translation>
    </message>
    <message>
        <source>铸铅合金</source>
        <translation>铸铅合金</translation>
    </message>
    <message>
        <source>铜锌合金</source>
        <translation>铜锌合金</translation>
    </message>
    <message>
        <source>铜锡合金</source>
        <translation>铜锡合金</translation>
    </message>
    <message>
        <source>灰铸铁</source>
        <translation>灰铸铁</translation>
    </message>
    <message>
        <source>球墨铸铁</source>
        <translation>球墨铸铁</translation>
    </message>
    <message>
        <source>纯铜</source>
        <translation>纯铜</translation>
    </message>
    <message>
        <source>高碳钢</source>
        <translation>高碳钢</translation>
    </message>
    <message>
        <source>铬钢</source>
        <translation>铬钢</translation>
    </message>
    <message>
        <source>铬钒钢</source>
        <translation>铬钒钢</translation>
    </message>
    <message>
        <source>铬镍钢</source>
        <translation>铬镍钢</translation>
    </message>
    <message>
        <source>铬钼钢</source>
        <translation>铬钼钢</translation>
    </message>
    <message>
        <source>铬镍钼钢</source>
        <translation>铬镍钼钢</translation>
    </message>
    <message>
        <source>铬锰硅钢</source>
        <translation>铬锰硅钢</translation>
    </message>
    <message>
        <source>超高强度钢</source>
        <translation>超高强度钢</translation>
    </message>
    <message>
        <source>D型探头</source>
        <translation>D型探头</translation>
    </message>
    <message>
        <source>DC型探头</source>
        <translation>DC型探头</translation>
    </message>
    <message>
        <source>DL型探头</source>
        <translation>DL型探头</translation>
    </message>
    <message>
        <source>D15型探头</source>
        <translation>D15型探头</translation>
    </message>
    <message>
        <source>G型探头</source>
        <translation>G型探头</translation>
    </message>
    <message>
        <source>C型探头</source>
        <translation>C型探头</translation>
    </message>
    <message>
        <source>下</source>
        <translation>下</translation>
    </message>
    <message>
        <source>斜下</source>
        <translation>斜下</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>斜上</source>
        <translation>斜上</translation>
    </message>
    <message>
        <source>上</source>
        <translation>上</translation>
    </message>
</context>
<context>
    <name>DFUMain</name>
    <message>
        <source>DFUMain</source>
        <translation>DFUMain</translation>
    </message>
    <message>
        <source>Open Upgrade File</source>
        <translation>Open Upgrade File</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>GOTO bootloader</source>
        <translation>GOTO bootloader</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>refresh</translation>
    </message>
</context>
<context>
    <name>DataTable</name>
    <message>
        <source>编号</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>日期时间</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>标记误差大数据</source>
        <translation>标记误差大数据</translation>
    </message>
    <message>
        <source>标记其他测量类型数据</source>
        <translation>标记其他测量类型数据</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>撤销标记</source>
        <translation>撤销标记</translation>
    </message>
    <message>
        <source>撤销全部标记</source>
        <translation>撤销全部标记</translation>
    </message>
    <message>
        <source>删除被标记的数据</source>
        <translation>删除被标记的数据</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>S.Dev</source>
        <translation>S.Dev</translation>
    </message>
</context>
<context>
    <name>FormExport</name>
    <message>
        <source>导出数据</source>
        <translation>导出数据</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FormNewTable</name>
    <message>
        <source>新建档案</source>
        <translation>新建档案</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FormReadDevData</name>
    <message>
        <source>读取数据</source>
        <translation>读取数据</translation>
    </message>
    <message>
        <source>从以下编号开始和结束读取</source>
        <translation>从以下编号开始和结束读取</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FormRename</name>
    <message>
        <source>重命名</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>HTZ-710 里氏硬度计</source>
        <translation>HTZ-710 里氏硬度计</translation>
    </message>
    <message>
        <source> 打开</source>
        <translation> 打开</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>存储</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>读取数据</source>
        <translation>读取数据</translation>
    </message>
    <message>
        <source>读取图片</source>
        <translation>读取图片</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>设定</source>
        <translation>设定</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>硬度/强度</translation>
    </message>
    <message>
        <source> 请选择</source>
        <translation> 请选择</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>测量材料</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>请选择</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>冲击装置</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>冲击方向</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>冲击次数</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    次</translation>
    </message>
    <message>
        <source>阈值上限</source>
        <translation>阈值上限</translation>
    </message>
    <message>
        <source>阈值下限</source>
        <translation>阈值下限</translation>
    </message>
    <message>
        <source>记录一些备注信息....</source>
        <translation>记录一些备注信息....</translation>
    </message>
    <message>
        <source>读取设置</source>
        <translation>读取设置</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>写入设备</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>未连接设备</source>
        <translation>未连接设备</translation>
    </message>
    <message>
        <source> 数据</source>
        <translation> 数据</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source> 折线图</source>
        <translation> 折线图</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>折线图</translation>
    </message>
    <message>
        <source>页</source>
        <translation>页</translation>
    </message>
    <message>
        <source>测量图片</source>
        <translation>测量图片</translation>
    </message>
    <message>
        <source>暂无图片显示，快去导入图片吧</source>
        <translation>暂无图片显示，快去导入图片吧</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>导入图片</translation>
    </message>
    <message>
        <source> 测量值：</source>
        <translation> 测量值：</translation>
    </message>
    <message>
        <source> 测量次数：</source>
        <translation> 测量次数：</translation>
    </message>
    <message>
        <source>-/-</source>
        <translation>-/-</translation>
    </message>
</context>
<context>
    <name>Measurement_T</name>
    <message>
        <source>新建测量</source>
        <translation>新建测量</translation>
    </message>
    <message>
        <source>测量名称   </source>
        <translation>测量名称   </translation>
    </message>
    <message>
        <source>测量时间   </source>
        <translation>测量时间   </translation>
    </message>
    <message>
        <source>数据数量   </source>
        <translation>数据数量   </translation>
    </message>
    <message>
        <source>硬度/强度制</source>
        <translation>硬度/强度制</translation>
    </message>
    <message>
        <source>测量材料   </source>
        <translation>测量材料   </translation>
    </message>
    <message>
        <source>测量单位   </source>
        <translation>测量单位   </translation>
    </message>
    <message>
        <source>冲击装置   </source>
        <translation>冲击装置   </translation>
    </message>
    <message>
        <source>冲击方向   </source>
        <translation>冲击方向   </translation>
    </message>
    <message>
        <source>上限阈值   </source>
        <translation>上限阈值   </translation>
    </message>
    <message>
        <source>下限阈值   </source>
        <translation>下限阈值   </translation>
    </message>
</context>
<context>
    <name>NavButton</name>
    <message>
        <source>菜单按钮</source>
        <translation>菜单按钮</translation>
    </message>
</context>
<context>
    <name>PicturePanel</name>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>保存图片</translation>
    </message>
    <message>
        <source>打开图像文件.</source>
        <translation>打开图像文件.</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>保存到图像文件</source>
        <translation>保存到图像文件</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Image File</translation>
    </message>
    <message>
        <source>无法创建文件，请使用管理员权限运行程序。</source>
        <translation>无法创建文件，请使用管理员权限运行程序。</translation>
    </message>
</context>
<context>
    <name>PictureReceiver</name>
    <message>
        <source>正在检索编号</source>
        <translation>正在检索编号</translation>
    </message>
    <message>
        <source> 的图片</source>
        <translation> 的图片</translation>
    </message>
    <message>
        <source>正在读取编号</source>
        <translation>正在读取编号</translation>
    </message>
</context>
<context>
    <name>RecordDecoder</name>
    <message>
        <source>从设备上传</source>
        <translation>从设备上传</translation>
    </message>
    <message>
        <source>正在读取第</source>
        <translation>正在读取第</translation>
    </message>
    <message>
        <source>条数据</source>
        <translation>条数据</translation>
    </message>
</context>
<context>
    <name>SerialHandle</name>
    <message>
        <source>设备上没有图片！</source>
        <translation>设备上没有图片！</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>无效的参数</source>
        <translation>无效的参数</translation>
    </message>
    <message>
        <source>COM口异常</source>
        <translation>COM口异常</translation>
    </message>
    <message>
        <source>IO异常</source>
        <translation>IO异常</translation>
    </message>
    <message>
        <source>未知的异常COM可能已经打开</source>
        <translation>未知的异常COM可能已经打开</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>请选择</source>
        <translation>请选择</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    次</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>使用指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</source>
        <translation>使用指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>未知参数：%1</source>
        <translation>未知参数：%1</translation>
    </message>
</context>
<context>
    <name>flashtool</name>
    <message>
        <source>fileName </source>
        <translation>fileName </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>len %1 Bytes</source>
        <translation>len %1 Bytes</translation>
    </message>
    <message>
        <source>CRC 0x</source>
        <translation>CRC 0x</translation>
    </message>
</context>
<context>
    <name>flashtool::DFUMain</name>
    <message>
        <source>Device Firmware Upgrade tool</source>
        <translation>Device Firmware Upgrade tool</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source> FW Version </source>
        <translation> FW Version </translation>
    </message>
    <message>
        <source>Device UUID </source>
        <translation>Device UUID </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>固件校验错误</source>
        <translation>固件校验错误</translation>
    </message>
    <message>
        <source>open hex File</source>
        <translation>open hex File</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Please open upgrade Firmware file before upgrade</source>
        <translation>Please open upgrade Firmware file before upgrade</translation>
    </message>
    <message>
        <source>device disconnected </source>
        <translation>device disconnected </translation>
    </message>
    <message>
        <source>No Firmware file</source>
        <translation>No Firmware file</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
</context>
</TS>
